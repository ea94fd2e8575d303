"""gallery  the way from a new game to the gallery off the lab, and back to the lab."""


def run_gallery(s, pd):
    s.probe("add-player", "tester")
    s.start_to_menu()
    pd.walk_to_gallery(s)
    s.click(512, 734)                 # the mat: back to the lab
    s.step("lab-card-gone")
    s.quit()


def register(pd):
    lab = pd.Region(560, 522, 400, 36)          # lab: the table top, right of the lamp
    gallery = pd.Region(136, 40, 854, 584)      # the gallery's alcoves
    door = pd.Region(20, 330, 100, 240)         # lab: the gallery door
    pd.CHECKS["lab"] = [(door, pd.ref("lab_gallery_door"))]
    pd.CHECKS["lab-card-gone"] = [(lab, pd.ref("lab_monitor")), (door, pd.ref("lab_gallery_door"))]
    pd.CHECKS["gallery"] = [(gallery, pd.ref("gallery"))]
    pd.SCENARIOS["gallery"] = lambda s: run_gallery(s, pd)
