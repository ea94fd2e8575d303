"""Reading the screen's pixels where a reference picture cannot say enough: where a moving
piece stands, or which tile lies in a cell. Pixels come from the harness's Game.pixels."""
import time

from harness import GameError, scaled


def pixels(game, region):
    """The region's pixels now, as rows of (r, g, b)."""
    raw = game.pixels(region)
    w = region.w
    return [[tuple(raw[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)]
            for y in range(region.h)]


def centroid(game, region, wanted):
    """The screen position (x, y) of the centre of the region's pixels for which wanted(r, g,
    b) holds, and how many there are; (None, None, 0) when none does."""
    sx = sy = n = 0
    for y, row in enumerate(pixels(game, region)):
        for x, rgb in enumerate(row):
            if wanted(*rgb):
                sx += x
                sy += y
                n += 1
    if not n:
        return None, None, 0
    return region.x + sx / n, region.y + sy / n, n


def mean_colour(game, region):
    """The region's average (r, g, b)."""
    rows = pixels(game, region)
    n = sum(len(row) for row in rows)
    return tuple(sum(p[i] for row in rows for p in row) / n for i in range(3))


def cell_colours(game, region, cols, rows):
    """The average (r, g, b) of the middle ninth of each cell of a grid that fills the region
    (cols x rows cells), as rows of columns."""
    raw = game.pixels(region)
    w = region.w
    out = []
    for r in range(rows):
        y0, y1 = region.h * (3 * r + 1) // (3 * rows), region.h * (3 * r + 2) // (3 * rows)
        row = []
        for c in range(cols):
            x0, x1 = w * (3 * c + 1) // (3 * cols), w * (3 * c + 2) // (3 * cols)
            total = [0, 0, 0]
            for y in range(y0, y1):
                line = raw[(y * w + x0) * 3:(y * w + x1) * 3]
                for i in range(3):
                    total[i] += sum(line[i::3])
            n = (y1 - y0) * (x1 - x0)
            row.append(tuple(round(t / n) for t in total))
        out.append(row)
    return out


def read_until_stable(game, read, what, reads=2, every=0.1, timeout=20, complete=None,
                      gone=None, at_rest=None):
    """What read() returns once `reads` reads in a row, `every` seconds apart, are equal (and,
    with `complete`, complete(read) holds): a board read while its pieces fall or slide would
    show some of them between cells. With `at_rest` (a trace topic, the game's line of a
    board at rest and a trace mark or None), only reads made while the game's last line of
    that topic is that one (told since the mark: a board set going since) count: the game's
    word decides whether the board rests, the reads what it shows. With
    `gone`, None as soon as gone() holds (the board has given way). After `timeout` seconds
    fails, naming `what` (and what the game last told of it), and keeps a screenshot. The
    times are stretched by the pace."""
    deadline = time.time() + scaled(timeout)
    last = []
    while True:
        game.check_running()
        if gone is not None and gone():
            return None
        if at_rest is not None and not told_at_rest(game, *at_rest):
            last = []
            if time.time() > deadline:
                told = game.last_trace(topic=at_rest[0])
                shot = game.screenshot(f"{what.replace(' ', '-')}-unsettled-failed")
                raise GameError(f"{what} did not come to rest within {scaled(timeout):.0f} s: "
                                f"expected the game to tell '{at_rest[1]}', it last told "
                                f"'{told[0] if told else 'nothing'}'; see {shot}"
                                f"{game.events_told()}")
            time.sleep(0.05)
            continue
        now = read()
        last = (last + [now])[-reads:]
        if len(last) == reads and all(r == now for r in last) \
                and (complete is None or complete(now)):
            return now
        if time.time() > deadline:
            shot = game.screenshot(f"{what.replace(' ', '-')}-unsettled-failed")
            raise GameError(f"{what} did not come to rest within {scaled(timeout):.0f} s; "
                            f"see {shot}{game.events_told()}")
        time.sleep(scaled(every))


def told_at_rest(game, topic, line, mark=None):
    """Whether the game's last trace line of the topic is `line` (with a mark, one told since
    it)."""
    return game.last_trace(topic=topic) == [line] and \
        (mark is None or line in game.trace_since(mark))


def brightness(game, region):
    """The region's mean brightness now (0..255, the mean of its r, g and b)."""
    return sum(mean_colour(game, region)) / 3


def came_in_together(game, over, under, until, what, timeout=20):
    """Samples two regions as fast as the screen allows until until() holds, then fails when
    `over` (something drawn over a scene: the GUI, a message) stood lit while `under` (the
    scene itself) was still black: what comes in with a scene must not show before it. A
    sample is lit at half or more of the region's brightness once until() holds, black at a
    tenth or less of it. Returns how many samples were taken."""
    deadline = time.time() + scaled(timeout)
    samples = []
    while True:
        game.check_running()
        samples.append((brightness(game, over), brightness(game, under)))
        if len(samples) % 8 == 0 and until():
            break
        if time.time() > deadline:
            shot = game.screenshot(f"{what.replace(' ', '-')}-never-in-failed")
            raise GameError(f"{what}: the screen did not come to its end within "
                            f"{scaled(timeout):.0f} s; see {shot}")
    end_over, end_under = brightness(game, over), brightness(game, under)
    for i, (lit, dark) in enumerate(samples):
        if lit >= 0.5 * end_over and dark <= 0.1 * end_under:
            raise GameError(
                f"{what}: expected {over.geometry} to come in with {under.geometry}; sample "
                f"{i + 1} of {len(samples)} saw it at brightness {lit:.0f} (at the end "
                f"{end_over:.0f}) while the scene under it was at {dark:.0f} (at the end "
                f"{end_under:.0f})")
    return len(samples)
