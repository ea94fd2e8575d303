"""collectors  the main menu's replay screens after the games are finished: a player whose
saved flags count every puzzle but the dots (the hall's lockbox too) and every scene as
finished opens the puzzle replays (the dots' button greyed, the others lit), replays the stone
paths and the clock works from their previews and leaves each by its way back, which says and
leads back to the replays; every other lit button's replay starts its puzzle afresh (the game
tells the mini-game's start) and leads back by its mat at once (the chains' too, whose puzzle
lies in a panel over the room); then the scene replays, where the pairs room is played to its end and the finished scene
brings the player back to the scene replays; the attic, whose way down says the replays too,
leads there (its tooltip says so), the scene buttons still lit; on the way its board is
opened and left, and the save read back then still holds the play-through; back from the
board, its ten things found, the scene returns to the scene replays. Nothing of it is
saved."""

REPLAYS = (158, 630)          # the main menu's Replays button
STONES = (108, 167)           # the grid's first button
CLOCKS = (258, 213)           # second row, second column
ATTIC = (108, 167)            # the scene grid's first button
PAIRS = (408, 167)            # the scene grid's third button
PLAY = (820, 378)             # the preview's Play button
SCENES = (308, 688)           # the puzzle replays' way to the scene replays
MAT = (512, 734)              # the rooms' way back (the attic's board's too)
BACK = (512, 688)             # the puzzles' replay screen's Back, to the main menu
MATCH3 = (964, 627)           # the GUI's Match 3 in the attic: its collapse board
# The puzzle grid: four buttons a row from (40, 150), 150 apart across and 46 down, 136 x 34
# each; in the order of walks.MINIGAME_STATES, then the hall's lockbox (its replay's
# mini-game is "lockbox_replay").
LOCKBOX = "lockbox_replay"


def grid_button(index):
    return (40 + 150 * (index % 4) + 68, 150 + 46 * (index // 4) + 17)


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


def replay_to_its_start(s, button, minigame):
    """A grid button, its preview's Play: the replay's room starts the mini-game afresh, as
    the game's trace tells; its mat leads back to the grid."""
    s.click(*button)
    mark = s.game.trace_mark()
    s.click(*PLAY)
    s.game.wait_trace(f"minigame '{minigame}' started", mark, timeout=30)
    s.click_until("collectors-grid", *MAT, tries=6)


def attic_board_saves_nothing(s, pd):
    """In the attic's replay: the GUI's Match 3 opens the attic's board, whose way back leads
    to the replayed attic again; the save, read while the game runs, still holds the
    play-through as the player left it (in the hall, its flags not the replay's)."""
    mark = s.game.trace_mark()
    s.click(*MATCH3)
    s.game.wait_trace("switch: 'm3_collapse_board' entered", mark, timeout=30)
    s.click_until("collectors-replay-mat-attic", *MAT)
    where = s.probe("section", "game_controller", "current_location:string").strip()
    flags = s.section("game_flags")
    if where != "current_location hall" or "complete_hog_pairs_gallery" not in flags:
        raise pd.GameError("the attic's board in a replay saved the game: expected the hall "
                           f"and the seeded flags, saw {where} and {sorted(flags)}")


def run_collectors(s, pd):
    # A player whose seeded flags (a saved play-through in the hall, which the menu reads at
    # start) count every puzzle but the dots as finished (its button stays greyed), and every
    # scene.
    s.probe("add-player", "tester")
    s.probe("flags", *[state + "_complete" for state in pd.MINIGAME_STATES
                       if state != "minigame_dots"], "lockbox_puzzle", *pd.SCENE_FLAGS)
    s.start_to_menu()
    s.leave_menu(*REPLAYS)
    s.step("collectors-grid")
    replay_and_leave(s, STONES, "stones-open")
    replay_and_leave(s, CLOCKS, "clocks-start")
    # (a refresh grabs no picture of theirs)
    played = ("minigame_stones", "minigame_clocks", "minigame_dots")
    for index, minigame in enumerate(pd.MINIGAME_STATES + [LOCKBOX]):
        if minigame not in played and not s.args.refresh:
            replay_to_its_start(s, grid_button(index), minigame)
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
    if not s.args.refresh:
        attic_board_saves_nothing(s, pd)
    s.game.move(*MAT)                 # its tooltip names where it leads: the scene replays
    s.step("collectors-attic-tooltip")
    if not s.args.refresh:
        # Back from its board the replay is still the replay: all found, the scene returns to
        # the scene replays, as one that never went to the board does.
        mark = s.game.trace_mark()
        pd.MODULES["hog_attic"].find_all_ten(s, pd)
        s.game.wait_trace("switch: 'replays_ho' entered", mark, timeout=30)
    else:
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
    # A replayed scene earns none of the play-through's scene awards, board or not.
    awards = s.section("game_awards", "award_ho_without_hint_1:int", "award_ho_without_hint_2:int")
    if any(value not in (None, "0") for value in awards.values()):
        raise pd.GameError(f"the scene replays counted scene awards: {awards}")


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
    pd.CHECKS["collectors-replay-mat"] = [(pd.Region(316, 700, 320, 68),
                                           pd.ref("collectors_replay_mat"))]
    pd.CHECKS["collectors-replay-mat-pairs"] = [(pd.Region(316, 700, 320, 68),
                                                 pd.ref("collectors_replay_mat_pairs"))]
    pd.CHECKS["collectors-replay-mat-attic"] = [(pd.Region(396, 700, 230, 68),
                                                 pd.ref("collectors_replay_mat_attic"))]
    # the tooltip over the attic's way down in a replay: "Go to Scene replays"
    pd.CHECKS["collectors-attic-tooltip"] = [(pd.Region(300, 600, 424, 100),
                                              pd.ref("collectors_attic_tooltip"))]
    pd.SCENARIOS["collectors"] = lambda s: run_collectors(s, pd)
