"""extras  the main menu's extras and the credits: concept art and wallpapers paged, wallpaper 2
set with this month's calendar (copied into the documents folder as a JPEG of the picture's
size, the rendered scratch file gone, the desktop call logged), track 1 saved byte for byte, and
the credits column before it rises and, as it rises, out of sight under the title."""
import glob
import os
import subprocess

GAME = "Silent_Keepsake"


def picture_size(path):
    r = subprocess.run(["/usr/bin/identify", "-format", "%m %w %h", path], capture_output=True,
                       text=True)
    return r.stdout.strip()


def back_to_menu(s, pd, timeout=20):
    """Waits for the main menu (its reference is the start's, never grabbed here)."""
    if not s.args.refresh:
        s.game.wait_for("main-menu", pd.CHECKS["main-menu"], timeout)


def run_extras(s, pd):
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.click(891, 663)                 # Extras
    s.step("extras")
    # each arrow's page must show before the next click: the panel may still be coming in
    s.click_seen(320, 432, pd.Region(62, 192, 276, 206))    # concept art: next
    s.click_seen(632, 432, pd.Region(374, 192, 276, 206))   # wallpapers: next
    s.step("extras-paged")
    s.click(390, 488)                 # "with this month's calendar"
    s.click(512, 556)                 # Set
    s.step("wallpaper-set")
    docs = s.game.documents
    copy = os.path.join(docs, GAME, "Wallpapers", "2.jpg")
    if not os.path.exists(copy):
        raise pd.GameError(f"no wallpaper copy {copy}")
    pd.expect("the wallpaper copy", picture_size(copy), "JPEG 1024 768")
    scratch = glob.glob(os.path.join(s.args.home, "*", GAME, "2.jpg"))
    pd.expect("the rendered calendar left in the player folder", scratch, [])
    if f"Desktop wallpaper: {copy}" not in pd.game_log(s.game):
        raise pd.GameError("the desktop wallpaper call is not in game.log")
    s.click(512, 476)                 # OK
    s.click(824, 220)                 # track 1
    s.click(824, 356)                 # Save
    s.step("music-saved")
    track = os.path.join(docs, GAME, "Music", "track_1.mp3")
    with open(track, "rb") as got, open(os.path.join(s.args.repo, "assets", "extras", "music",
                                                     "track_1.mp3"), "rb") as want:
        if got.read() != want.read():
            raise pd.GameError("the saved track differs from the game's own")
    s.click(512, 476)                 # OK
    s.click(965, 98)                  # the panel's close button
    back_to_menu(s, pd)
    s.click(891, 723)                 # Credits
    s.step("credits")
    # The column rests about six seconds, then rises off the top: all the while the title
    # shows alone, the lines going out of sight under it.
    if not s.args.refresh:
        title = pd.Region(312, 16, 400, 78)
        s.stays_as(title, pd.ref("extras_credits_title"), 12,
                   "the credits' column ran through their title", "credits-title")
    back_to_menu(s, pd, timeout=40)   # the column rises off and the menu comes back
    s.quit()


def register(pd):
    panel = pd.Region(40, 90, 944, 560)
    dialog = pd.Region(282, 234, 460, 300)
    column = pd.Region(112, 20, 800, 660)
    pd.CHECKS["extras"] = [(panel, pd.ref("extras_panel"))]
    pd.CHECKS["extras-paged"] = [(panel, pd.ref("extras_paged"))]
    pd.CHECKS["wallpaper-set"] = [(dialog, pd.ref("extras_wallpaper_set"))]
    pd.CHECKS["music-saved"] = [(dialog, pd.ref("extras_music_saved"))]
    pd.CHECKS["credits"] = [(column, pd.ref("extras_credits"))]
    pd.SCENARIOS["extras"] = lambda s: run_extras(s, pd)
