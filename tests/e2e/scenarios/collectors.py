"""collectors  the main menu's replay screens after the games are finished: a player whose
saved flags count every puzzle but the dots and every scene as finished opens the puzzle
replays (the dots' button greyed, the others lit), replays the stone paths and the clock works
from their previews and leaves each by its way back, which says and leads back to the replays;
then the scene replays, where the pairs room is played to its end and the finished scene
brings the player back to the scene replays; the attic, whose way down says the replays too,
leads there, the scene buttons still lit. Nothing of it is saved."""

REPLAYS = (158, 630)          # the main menu's Replays button
STONES = (108, 167)           # the grid's first button
CLOCKS = (258, 213)           # second row, second column
ATTIC = (108, 167)            # the scene grid's first button
PAIRS = (408, 167)            # the scene grid's third button
PLAY = (820, 378)             # the preview's Play button
SCENES = (308, 688)           # the puzzle replays' way to the scene replays
MAT = (512, 734)              # the rooms' way back


def replay_and_leave(s, button, opened, back="collectors-grid"):
    """A grid button, its preview, Play: the game's room afresh; its mat: back to the grid,
    checked by the step named back."""
    s.click(*button)
    s.step("collectors-preview-" + opened)
    s.click(*PLAY)
    s.step(opened, timeout=30)
    s.step("collectors-replay-mat")
    s.click(*MAT)
    s.step(back)


def run_collectors(s, pd):
    # A player whose seeded flags (a saved play-through in the hall, which the menu reads at
    # start) count every puzzle but the dots as finished (its button stays greyed), and every
    # scene.
    s.probe("add-player", "tester")
    s.probe("flags", *[state + "_complete" for state in pd.MINIGAME_STATES
                       if state != "minigame_dots"], *pd.SCENE_FLAGS)
    s.start_to_menu()
    s.leave_menu(*REPLAYS)
    s.step("collectors-grid")
    replay_and_leave(s, STONES, "stones-open")
    replay_and_leave(s, CLOCKS, "clocks-start")
    s.click(*SCENES)
    s.step("collectors-scenes")
    s.click(*PAIRS)
    s.step("collectors-preview-pairs")
    s.click(*PLAY)
    s.step("pairs-room", timeout=30)
    s.step("collectors-replay-mat-pairs")
    pairs = pd.MODULES["hog_pairs"]
    pairs.miss_then_match_pairs(s)
    s.click(*pairs.CROWN)             # the scene completes: back to the scene replays
    s.step("collectors-scenes-again", timeout=30)
    # The attic, left by its way down: back on the scene replays, every button still lit.
    # (after the crown's flight the screen may take a click only a while after it looks still)
    s.click_until("collectors-preview-attic", *ATTIC)
    s.click(*PLAY)
    s.step("attic", timeout=30)
    s.step("collectors-replay-mat-attic")
    s.click(*MAT)
    s.step("collectors-scenes")
    s.quit()
    if s.args.refresh:
        return
    # A replay never saves: the play-through still resumes in the hall, and the seeded flags
    # are as they were.
    where = s.probe("section", "game_controller", "current_location:string").strip()
    if where != "current_location hall":
        raise pd.GameError(f"a replay saved the game: {where}")
    flags = s.section("game_flags")
    if "minigame_dots_complete" in flags or "complete_hog_pairs_gallery" not in flags:
        raise pd.GameError(f"the replays changed the saved flags: {sorted(flags)}")


def register(pd):
    grid = pd.Region(30, 140, 620, 250)        # the buttons, the dots' one greyed
    frame = pd.Region(650, 150, 340, 260)      # the preview frame
    pd.CHECKS["collectors-grid"] = [(grid, pd.ref("collectors_grid")),
                                    (frame, pd.ref("collectors_frame_empty"))]
    pd.CHECKS["collectors-preview-stones-open"] = [(frame, pd.ref("collectors_preview_stones"))]
    pd.CHECKS["collectors-preview-clocks-start"] = [(frame, pd.ref("collectors_preview_clocks"))]
    pd.CHECKS["collectors-scenes"] = [(grid, pd.ref("collectors_scenes")),
                                      (frame, pd.ref("collectors_frame_empty"))]
    pd.CHECKS["collectors-scenes-again"] = pd.CHECKS["collectors-scenes"]
    # the crown's flight and the way back take a while before the screen settles
    pd.REFRESH_SETTLE["collectors-scenes-again"] = 6.0
    pd.CHECKS["collectors-preview-attic"] = [(frame, pd.ref("collectors_preview_attic"))]
    pd.CHECKS["collectors-preview-pairs"] = [(frame, pd.ref("collectors_preview_pairs"))]
    # the rooms' ways back during a replay: "back to the replays"
    pd.CHECKS["collectors-replay-mat"] = [(pd.Region(312, 700, 400, 68),
                                           pd.ref("collectors_replay_mat"))]
    pd.CHECKS["collectors-replay-mat-pairs"] = [(pd.Region(312, 700, 400, 68),
                                                 pd.ref("collectors_replay_mat_pairs"))]
    pd.CHECKS["collectors-replay-mat-attic"] = [(pd.Region(396, 700, 230, 68),
                                                 pd.ref("collectors_replay_mat_attic"))]
    pd.SCENARIOS["collectors"] = lambda s: run_collectors(s, pd)
