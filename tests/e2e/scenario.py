"""One scenario's run: its game, the steps it waits for, its clicks, and the save read back
through save_probe."""
import os
import subprocess
import time

from checks import (CHECKS, HINT_BUTTON, PLAY_BUTTON, REFRESH_SETTLE, REFRESH_SPLASH, REST, SAYS,
                    WHOLE_SCREEN)
from harness import Deadline, Game, GameError, scaled


class Scenario:
    def __init__(self, args):
        self.args = args
        self.game = Game(args.game, args.repo, args.out, args.home)

    def step(self, name, timeout=20):
        if self.args.refresh:
            time.sleep(REFRESH_SETTLE.get(name, 2.5))
            for region, reference in CHECKS[name]:
                self.game.grab(reference, region)
            self.game.screenshot(name)
            return
        self.game.wait_for(name, CHECKS[name], timeout, SAYS.get(name))

    def click_until(self, name, x, y, tries=4, each=3, target=None):
        """Clicks until the step shows: for a click that may come before the scene takes
        input again (a fade's last frames, the end of an item's flight, are not visible on the
        screen). The game's event trace says what became of each click: one that began a
        location switch is never made again (a second click would land on the next location,
        however long the switch takes to show), one the game has not handled yet is waited
        for, one its `target` took (the name of the object the click is for; the trace says
        "taken by 'target'") is never made again either: the step is waited for, and one it
        refused is made again only while the trace tells what refused it (an input lock with
        the place in the code that made it, which a flight to the inventory takes as well, or
        a switch under way): a click that reached nothing while input was allowed and nothing
        ran fails the step at once (see `refusal`). One taken by something passing (a banner
        that slid in as it came) is made again. Without a trace line the screen decides: the
        click is made again only while the screen stays as it was before it, or has come back
        to that."""
        if self.args.refresh:
            self.click(x, y)
            self.step(name)
            return
        for attempt in range(tries):
            before = self.still_screen()
            mark = self.game.trace_mark()
            self.click(x, y)
            last = attempt == tries - 1
            outcome = self._after_click(name, before, mark, scaled(each if not last else 20),
                                        last, target, (x, y))
            if outcome == "shown":
                self.game.screenshot(name)
                return
            if outcome == "changed":
                break                 # changed for good, and still not the step: fail below
        self.step(name, timeout=0)    # the failure names the region that still differs

    def _after_click(self, name, before, mark, wait, last, target=None, at=None):
        """What a click of click_until led to: "shown" (the step), "again" (refused while
        something the trace names refused it, or a change that went away: click again) or
        "changed" (a switch began, the target took the click or the screen changed for good,
        yet no step within the step's time). A click refused with nothing running that
        refuses clicks fails here."""
        deadline = time.time() + wait
        changed = False
        handled = False               # the trace told of the click's release
        earlier = self.told_before(mark)
        owed = owed_release(earlier)
        while True:
            self.game.check_running()
            if self.game.showing(CHECKS[name]):
                return "shown"
            events = self.game.trace_since(mark)
            if not handled and any(e.startswith("click ") for e in events):
                handled = True
            refused = self.refused_for(earlier, events, owed, at, name)
            if target is not None and taken_by(events, target):
                if not changed:       # taken: whatever it does, give it the step's time
                    changed = True
                    deadline = time.time() + scaled(20)
            elif any(e.startswith("switch begun") for e in events):
                if not changed:       # taken: the location goes; give it the step's time
                    changed = True
                    deadline = time.time() + scaled(20)
            elif refused:
                # The game's word decides over the screen: the click was not taken (a switch
                # still coming in, input locked), whatever the screen did meanwhile (a fade,
                # a skip charging). Made again; the last one waits out its time for the step.
                if not last:
                    return "again"
                changed = False
            elif self.game.matches(WHOLE_SCREEN, before) > WHOLE_SCREEN.limit:
                if not changed:       # taken: the scene changes; give it the step's time
                    changed = True
                    deadline = time.time() + scaled(20)
            elif changed and not last:
                return "again"        # back as it was before the click
            if time.time() > deadline:
                if changed:
                    return "changed"
                if handled or not events_traced(self.game):
                    return "again"
                # The game has not handled the click yet (a frame that stalls): a second click
                # now could reach whatever the first one opens. Waited for, up to the step's
                # time.
                deadline = time.time() + scaled(20)
                handled = True
                print(f"click_until {name}: the game had not handled the click after "
                      f"{wait:.1f} s; waiting for it", flush=True)
            time.sleep(0.05)

    def told_before(self, mark):
        """What the game's current start told before the mark."""
        start = self.game.start_mark()
        return self.game.trace_since(start)[:max(mark - start, 0)]

    def refused_for(self, earlier, events, owed, at, step=None):
        """Whether the trace's events since a click tell that the game refused it, given what
        it told before (`earlier`) and the releases owed to an earlier click. A refusal the
        trace gives no cause for (see `refusal`) fails: the game swallowed a click it should
        have taken, and clicking again would hide that."""
        told = refusal(earlier, events, owed)
        if told is None:
            return False
        line, cause = told
        if cause is None:
            where = f"step '{step}': " if step else ""
            shot = self.game.screenshot(f"click-{at[0]}-{at[1]}-swallowed-failed")
            raise GameError(f"{where}expected the click at ({at[0]}, {at[1]}) taken, or refused "
                            f"while an input lock or a switch ran; the game told '{line}' "
                            f"with input allowed and no switch under way; see {shot}"
                            f"{self.game.events_told()}")
        return True

    def click_taken(self, x, y, target, tries=4, each=3):
        """Clicks until the game's trace says `target` (an object's name) took the click; a
        click it took is never made again, one the game has not handled yet is waited for (up
        to the step's time: a second click could reach what the first one opens), one it did
        not take is made again after `each` seconds (all stretched by the pace). Returns the
        trace's mark from before the click taken."""
        for _ in range(tries):
            mark = self.game.trace_mark()
            self.click(x, y)
            if self.args.refresh:
                return mark
            deadline = time.time() + scaled(each)
            while True:
                self.game.check_running()
                events = self.game.trace_since(mark)
                if taken_by(events, target):
                    return mark
                handled = any(e.startswith("click ") for e in events)
                if handled and time.time() > deadline:
                    break             # not taken by the target: again
                if time.time() > deadline + scaled(20):
                    shot = self.game.screenshot(f"click-{x}-{y}-unhandled-failed")
                    raise GameError(f"the game did not handle a click at ({x}, {y}) within "
                                    f"{scaled(each + 20):.0f} s; see {shot}"
                                    f"{self.game.events_told()}")
                time.sleep(0.05)
        shot = self.game.screenshot(f"click-{x}-{y}-not-taken-failed")
        raise GameError(f"'{target}' took none of {tries} clicks at ({x}, {y}); see {shot}"
                        f"{self.game.events_told()}")

    def hint_shown(self, name, target, ring, tip, pointing="down", button=HINT_BUTTON,
                   timeout=3):
        """Clicks the hint (until the game says the hint took the click, never again after
        that) and checks its arrival by what holds still while it shows. First the game's
        word: the trace's line of the arrival must name `target` and put the ring's centre at
        `ring` and the arrow's tip at `tip`, pointing `pointing` (tip None: no arrow), exact
        screen pixels. Then the step's pictures, taken once the game has told that: regions
        of what holds still under the ring and the arrow (their swell and growth within the
        regions' tolerance), within `timeout` seconds of the game's word (stretched by the
        pace; the arrow shows some three seconds before it fades)."""
        mark = self.click_taken(*button, "hint")
        line = self.game.wait_trace("hint: the ring at ", mark)
        arrow = (f"the arrow's tip at ({tip[0]}, {tip[1]}) pointing {pointing}" if tip
                 else "no arrow")
        told = f"hint: the ring at '{target}' ({ring[0]}, {ring[1]}), {arrow}"
        if line != told and not self.args.refresh:
            shot = self.game.screenshot(f"{name}-failed")
            raise GameError(f"step '{name}': expected the game to tell '{told}', it told "
                            f"'{line}'; see {shot}{self.game.events_told()}")
        self.step(name, timeout)

    def skip_charged(self, name, minigame, timeout=30):
        """The step of a mini-game's skip once charged: its lamps light as the charge grows,
        so first the game's word that the skip of `minigame` (the state's name) is charged,
        told since its latest start, then the step's pictures of the lamps all lit."""
        if not self.args.refresh:
            started = self.game.mark_of_last(f"minigame '{minigame}' started")
            self.game.wait_trace(f"minigame '{minigame}': the skip is charged", started,
                                 timeout)
        self.step(name)

    def still_screen(self):
        """A grab of the whole screen once it has stopped changing, as the picture to tell a
        click's effect from."""
        self.game.settle()
        return self.game.grab(os.path.join(self.game.scratch, "still.png"))

    def press_play(self):
        """Presses the main menu's Play until the menu gives way (see leave_menu)."""
        self.leave_menu(*PLAY_BUTTON)

    def leave_menu(self, x, y, tries=4, each=3):
        """Clicks a main-menu button that takes the menu away (Play, Replays) until it has
        gone. Just after a start the menu may not take input yet and the click does nothing:
        it is clicked again while the menu still shows as it was after `each` seconds, never
        once it has begun to give way (a click on the room behind would land on whatever lies
        under the button). Gone means unlike the menu for a while, not for the moment the
        button lights under the pointer."""
        if self.args.refresh:
            time.sleep(3)                 # a refresh clicks once, when the menu surely takes it
            self.click(x, y)
            return
        for attempt in range(tries):
            self.click(x, y)
            deadline = time.time() + scaled(each)
            gone_since = None
            while True:
                self.game.check_running()
                now = time.time()
                if self.game.showing(CHECKS["main-menu"]):
                    gone_since = None
                    if now > deadline:
                        break
                else:
                    gone_since = gone_since or now
                    if now - gone_since >= 0.8:
                        return
                if now > deadline + scaled(20):
                    raise GameError(f"the main menu neither stayed nor went after a click at "
                                    f"({x}, {y})")
                time.sleep(0.05)
        shot = self.game.screenshot("menu-stays-failed")
        raise GameError(f"the main menu took none of {tries} clicks at ({x}, {y}); see {shot}")

    def click_seen(self, x, y, region, timeout=10):
        """Clicks and waits until the region no longer looks as it did just before: for clicks
        in a row on one screen, so that each is taken before the next comes (a slow frame
        would otherwise see several presses at once and take only the last)."""
        before = self.game.grab(os.path.join(self.game.scratch, "before.png"), region)
        self.click(x, y)
        if self.args.refresh:
            return
        self.wait_changed(before, region, timeout,
                          f"a click at ({x}, {y}) changed nothing in {region.geometry}",
                          f"click-{x}-{y}-unseen")

    def click_changes(self, x, y, region, tries=3, each=3):
        """Clicks until the region comes to look unlike it did just before the click: for a
        click the scene may not take yet (a panel still appearing, a board still moving), made
        again only while the region shows nothing of it. False when none of `tries` clicks
        changed it within `each` seconds (stretched by the pace)."""
        for _ in range(tries):
            before = self.game.grab(os.path.join(self.game.scratch, "before.png"), region)
            self.click(x, y)
            if self.args.refresh or self.changes(before, region, each):
                return True
        return False

    def wait_changed(self, before, region, timeout, failure, shot_name):
        """Waits until the region no longer looks like the grab `before`; after `timeout`
        seconds (stretched by the pace) fails with `failure` and keeps a screenshot."""
        if not self.changes(before, region, timeout):
            shot = self.game.screenshot(f"{shot_name}-failed")
            raise GameError(f"{failure} within {scaled(timeout):.0f} s; see {shot}"
                            f"{self.game.events_told()}")

    def click_done(self, x, y, region, timeout=10, then_rest=True):
        """Clicks and waits until what the click set going in the region has run its course:
        the region first comes to look unlike it did just before the click (the click was
        taken), then stands still (wait_still). For a click whose hop, slide or roll must end
        before the next click, which the scene would not take while it moves. A refresh waits
        alike but fails on nothing: it has no pictures to tell a fault by."""
        for attempt in range(4):
            before = self.game.grab(os.path.join(self.game.scratch, "before.png"), region)
            mark = self.game.trace_mark()
            self.click(x, y, then_rest)
            clicked = time.time()
            # The game's word decides over the screen: a click it refused (its input locked
            # while what the click before set going still runs, on a starved machine past
            # the region's look of rest) is made again once the region stands still; one
            # refused with nothing running that refuses clicks fails here.
            earlier = self.told_before(mark)
            self.released(mark)
            if attempt == 3 or not self.refused_for(earlier, self.game.trace_since(mark),
                                                     owed_release(earlier), (x, y)):
                break
            self.wait_still(region, timeout)
        if not self.changes(before, region, timeout) and not self.args.refresh:
            shot = self.game.screenshot(f"click-{x}-{y}-unseen-failed")
            raise GameError(f"a click at ({x}, {y}) changed nothing in {region.geometry} within "
                            f"{scaled(timeout):.0f} s; see {shot}")
        taken = time.time()
        if not self.wait_still(region, timeout) and not self.args.refresh:
            shot = self.game.screenshot(f"click-{x}-{y}-moving-failed")
            raise GameError(f"{region.geometry} still moved {scaled(timeout):.0f} s after a click "
                            f"at ({x}, {y}); see {shot}")
        # what a slow run spent where, for its log
        print(f"click at ({x}, {y}): seen after {taken - clicked:.2f} s, at rest "
              f"{time.time() - taken:.2f} s later", flush=True)

    def wait_still(self, region, timeout=10, quiet=0.2):
        """Whether the region comes to stand still within `timeout` seconds: no grab differs from
        the one taken when it last moved (by more than its tolerance) for `quiet` seconds. Both
        times are stretched by the pace: on a slow run the frames come further apart, and
        grabs within one frame would look still. Measured against the grab of the last move,
        not the grab before, a slow drift counts as moving too."""
        path = os.path.join(self.game.scratch, "moved.png")
        deadline = Deadline(timeout)
        self.game.grab(path, region)
        moved = time.time()
        while True:
            time.sleep(0.05)
            self.game.check_running()
            now = time.time()
            if self.game.matches(region, path) > region.limit:
                self.game.grab(path, region)
                moved = now
            elif now - moved >= scaled(quiet):
                return True
            if deadline.passed():
                return False

    def changes(self, before, region, timeout):
        """Whether the region comes to look unlike the grab `before` within `timeout` seconds
        (stretched by the pace as the load stands while it runs)."""
        deadline = Deadline(timeout)
        while True:
            self.game.check_running()
            if self.game.matches(region, before) > region.limit:
                return True
            if deadline.passed():
                return False
            time.sleep(0.05)

    def stays_as(self, region, reference, seconds, failure, shot_name):
        """For what must not happen while something moves: the region is grabbed again and
        again for `seconds` and every grab must match the reference; the first that does not
        fails with `failure` and keeps a screenshot. The time is not stretched by the pace:
        what is watched runs on the game's clock, and a longer watch on a loaded machine would
        run into what comes after it (the credits' fade back to the menu)."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            self.game.check_running()
            if self.game.matches(region, reference) > region.limit:
                shot = self.game.screenshot(f"{shot_name}-failed")
                raise GameError(f"{failure}; see {shot}")
            time.sleep(0.05)

    def solved_shown(self, state, mark, seconds=1.5):
        """A solved room stays in view before it leaves, `seconds` as the content holds it, and
        leaves as soon as the hold is over. Judged on the game's own clock, which a loaded
        machine slows with its frames: the mini-game `state`, solved since the mark, tells that
        its solved picture holds that long; its clock, told at the hold's start and at the way
        out that ends it, has run that long and at most one frame more (a frame of game time
        is 0.04 s at most) between the two; and the location switch begins with the way out,
        at most a frame later on that clock. By the trace's wall-clock stamps the switch
        begins no sooner after the completion than the hold (the wall clock only runs ahead
        of the game's)."""
        gap = self.game.trace_gap(f"minigame '{state}' complete", "switch begun:", mark)
        holds = self.game.wait_trace(f"minigame '{state}': the solved picture holds for ", mark)
        way_out = self.game.wait_trace(f"minigame '{state}': the way out after ", mark)
        switch = self.game.wait_trace(f"minigame '{state}': the switch begun with the way out",
                                      mark)
        told = float(holds.split(" holds for ")[1].split()[0])
        held = game_time(way_out) - game_time(holds)
        left = game_time(switch) - game_time(way_out)
        if (abs(told - seconds) > 0.05 or not seconds - 0.002 <= held <= seconds + FRAME + 0.002
                or not 0 <= left <= FRAME + 0.002 or gap < seconds - 0.1):
            raise GameError(f"{state}: expected a solved hold of {seconds} s (up to "
                            f"{seconds + FRAME:.2f} s of game time, no less by the wall clock) "
                            f"and the switch begun at most {FRAME} s of game time after it; "
                            f"the game told a hold of {told} s, its clock ran {held:.3f} s from "
                            f"the hold's start to the way out and {left:.3f} s from the way out "
                            f"to the switch, and the room began to leave {gap:.2f} s after it "
                            f"was solved by the wall clock{self.game.events_told()}")

    def solved_hold_over(self, state, timeout=20):
        """A solved room holds its solved picture with input locked before its way out: a
        click made before the game's word that the way out came would be lost. Waits for that
        word since the mini-game `state`'s last completion."""
        if self.args.refresh:
            return
        self.game.wait_trace(f"minigame '{state}': the way out",
                             self.game.mark_of_last(f"minigame '{state}' complete"), timeout)

    def never_before(self, region, reference, until, timeout, failure):
        """For what must not show on the way to a step: the region is grabbed again and again
        until the step `until` shows, and no grab may match the reference; the first that does
        fails with `failure` and keeps a screenshot. The time limit is stretched by the pace."""
        if self.args.refresh:
            self.step(until, timeout)
            return
        deadline = Deadline(timeout)
        while True:
            self.game.check_running()
            if self.game.matches(region, reference) <= region.limit:
                shot = self.game.screenshot(f"{until}-failed")
                raise GameError(f"{failure}; see {shot}")
            if self.game.showing(CHECKS[until]):
                self.game.settle()
                self.game.screenshot(until)
                return
            if deadline.passed():
                self.step(until, timeout=0)   # the failure names the region that still differs
            time.sleep(0.05)

    def popups_named(self, medal, name, popups, until, quiet=2.0, within=1.0, timeout=40):
        """For pop-ups that come and go on their own (the awards'): the medal region is grabbed
        again and again, and whenever it shows the medal of one of `popups` ({key: (medal
        reference, name reference)}), the name region must show that pop-up's own name within
        `within` seconds; a pop-up that keeps another name (an earlier pop-up's) fails. Watches
        until the step `until` shows and no known medal has shown for `quiet` seconds; returns
        the keys of the pop-ups seen, in order. The times are stretched by the pace. A refresh
        grabs the step `until` only (the pop-ups' pictures are grabbed by hand from a run's
        screenshots: they come and go too fast for a fixed settle time)."""
        if self.args.refresh:
            self.step(until, timeout)
            return []
        deadline = time.time() + scaled(timeout)
        seen, showing, named_by, last_medal = [], None, None, time.time()
        while True:
            self.game.check_running()
            now = time.time()
            current = next((key for key, (picture, _) in popups.items()
                            if self.game.matches(medal, picture) <= medal.limit), None)
            if current is not None:
                last_medal = now
                if current != showing:
                    showing, named_by = current, now + scaled(within)
                    seen.append(current)
                if named_by is not None:
                    if self.game.matches(name, popups[current][1]) <= name.limit:
                        named_by = None
                    elif now > named_by:
                        shot = self.game.screenshot(f"popup-{current}-misnamed-failed")
                        raise GameError(f"the pop-up with the medal of {current} does not show "
                                        f"its own name; see {shot}")
            elif now - last_medal > scaled(quiet) and self.game.showing(CHECKS[until]):
                self.game.screenshot(until)
                return seen
            if now > deadline:
                shot = self.game.screenshot(f"{until}-failed")
                raise GameError(f"pop-ups still coming or '{until}' not showing after "
                                f"{scaled(timeout):.0f} s; see {shot}")
            time.sleep(0.05)

    def click(self, x, y, then_rest=True):
        mark = self.game.trace_mark()
        self.game.click(x, y)
        if then_rest:
            self.released(mark)
            self.game.move(*REST)

    def click_stay(self, x, y):
        """A click after which the pointer stays over it until the game has seen the release
        (what the click picks up follows the pointer once it moves on)."""
        mark = self.game.trace_mark()
        self.game.click(x, y)
        self.released(mark)

    def released(self, mark, rest=0.25):
        """Waits until the release has surely been seen over the target: the game tells of
        every release it handles (whoever took it), which a frame or two after it comes far
        sooner than a hand's rest; a game that has not told of it within that rest (a stalled
        frame, a game without the trace) gets no longer than that."""
        self.game.told_within("click ", mark, rest)

    def probe(self, *command):
        env = dict(os.environ, XDG_DATA_HOME=self.args.home)
        r = subprocess.run([self.args.probe, *command], cwd=self.args.repo, env=env,
                           capture_output=True, text=True)
        if r.returncode != 0:
            raise GameError(f"save_probe {' '.join(command)} failed ({r.returncode}): "
                            f"{r.stderr.strip()}")
        return r.stdout

    def expect_flags_saved(self, *flags):
        """Every one of flags is in the saved play-through."""
        saved = self.saved()["flags"]
        missing = set(flags) - saved
        if missing:
            raise GameError(f"flags {sorted(missing)} not saved; saved {sorted(saved)}")

    def saved(self):
        """The saved play-through as save_probe shows it."""
        out = {"flags": set(), "vars": {}}
        for line in self.probe("show").splitlines():
            words = line.split()
            if words[0] == "flag":
                out["flags"].add(words[1])
            elif words[0] == "var":
                out["vars"][words[1]] = int(words[2])
            else:
                out[words[0]] = " ".join(words[1:])
        return out

    def section(self, name, *keys):
        """One saved section through save_probe's section command: {key: text of its value}
        for keys given as "KEY:TYPE" (None when absent), or every key's raw listing without."""
        out = {}
        for line in self.probe("section", name, *keys).splitlines():
            key, _, value = line.partition(" ")
            out[key] = None if value == "absent" else value
        return out

    def settings(self):
        """The current player's settings through save_probe: {key: int}."""
        out = {}
        for line in self.probe("settings").splitlines():
            key, _, value = line.partition(" ")
            out[key] = int(value)
        return out

    def quit(self):
        code = self.game.quit()
        if code != 0:
            raise GameError(f"the game ended with exit code {code} after SIGTERM")

    def start_to_menu(self, watch_splash=False, name_dialog=False):
        """Up to the main menu; with name_dialog, a folder without players, up to the menu's
        question for the player's name."""
        self.game.launch()
        self.game.move(*REST)
        if watch_splash:
            self.step("splash-logo", timeout=30)
            self.step("splash-title", timeout=30)
            self.step("loading-done", timeout=30)
        elif self.args.refresh:
            time.sleep(REFRESH_SPLASH)
        else:
            self.skip_splash()
        self.step("name-dialog" if name_dialog else "main-menu", timeout=40)

    def start_to_menu_or_name_dialog(self, timeout=40):
        """Up to the main menu, or its question for the player's name when the folder has
        no player the game can read; returns which one shows."""
        self.game.launch()
        self.game.move(*REST)
        self.skip_splash()
        timeout = scaled(timeout)
        deadline = time.time() + timeout
        while True:
            self.game.check_running()
            for name in ("main-menu", "name-dialog"):
                if self.game.showing(CHECKS[name]):
                    self.game.screenshot(name)
                    return name
            if time.time() > deadline:
                shot = self.game.screenshot("menu-failed")
                raise GameError(f"neither the main menu nor the name dialog after {timeout:.0f} s; "
                                f"see {shot}")
            time.sleep(0.05)

    def skip_splash(self):
        """Escape once the splash's first picture takes a skip, as a player who has seen it
        does: the sequence then ends with that picture's fade. An Escape that comes too late
        for it is taken by a later picture, or by none: the splash then runs its course."""
        self.game.wait_trace("splash: ", self.game.start_mark(), timeout=30)
        self.game.key("Escape")

    def type_name(self, name):
        """Types a new player's name into the menu's dialog and presses Enter: the dialog
        goes, the menu shows whole."""
        self.game.type_text(name)
        self.game.key("Return")
        self.step("main-menu")


# The longest frame of game time: a slower frame runs the game slower.
FRAME = 0.04


def game_time(line):
    """The game time a trace line tells at its end, "(game time 12.345 s)", in seconds."""
    return float(line.rsplit("(game time ", 1)[1].split()[0])


def taken_by(events, target):
    """Whether one of the trace's events tells of a click the object named `target` took."""
    return any(e.startswith("click ") and f" taken by '{target}' " in e for e in events)


def owed_release(earlier):
    """1 when the last click the game told of before a new one has its press told and not
    yet its release (a click made again at once): the first release told after the new click
    is that earlier click's, not the new one's."""
    told = [e for e in earlier if e.startswith(("press ", "click "))]
    return 1 if told and told[-1].startswith("press ") else 0


def lock_in_force(lines):
    """The trace's line of the input lock left in force after `lines` (it names who took it
    and the place in the code), or None when input was allowed."""
    held = None
    for e in lines:
        if e.startswith("input locked by "):
            held = e
        elif e.startswith("input unlocked by "):
            held = None
    return held


def refusal(earlier, events, owed=0):
    """What the trace tells of a click that reached nothing: None when it tells no such thing
    (taken, or not handled yet), else (the line that tells it, the cause): the switch under way
    that refused its press or its release, an input lock in force at some moment between the
    click and its release (named by its line, with who took it and where: a flight to the
    inventory and a solved puzzle's hold lock input too), the object under the pointer changed
    between the press and the release (something moved in), or None when nothing that refuses
    clicks ran: a click that reached nothing while input was allowed. `earlier` is what the
    game told before the click, `owed` the releases told since that belong to an earlier
    click."""
    own, skipped = [], 0
    for e in events:
        if e.startswith("click ") and skipped < owed:
            skipped += 1
            continue
        own.append(e)
    clicks = [e for e in own if e.startswith(("press ", "click "))]
    # A press the game refused starts no click: its release, told as taken by no object (the
    # press never reached an object), is refused with it. A release on no object while the
    # pointer holds something is the held thing's (it goes back, or a tool fails), and one
    # outside a window is the window's (it closes).
    refused = [e for e in clicks if " not taken (" in e or
               (e.startswith("click ") and " taken by no object, " in e and " holding " not in e)]
    if not refused or any(" closed by a click outside it" in e for e in own):
        return None
    line = refused[0]
    if any(" not taken (switch under way)" in e for e in clicks):
        return line, "a switch under way"
    if any(" not taken (released elsewhere)" in e for e in clicks):
        return line, "what lay under the pointer changed between the press and the release"
    until = own[:own.index(refused[-1])]
    lock = lock_in_force(earlier) or next(
        (e for e in until if e.startswith("input locked by ")), None)
    return line, lock


def events_traced(game):
    """Whether this game writes the event trace at all (a game built before it did not)."""
    return bool(game.last_trace(1))


def expect(what, got, want):
    if got != want:
        raise GameError(f"{what}: saved {got!r}, expected {want!r}")
