"""The main menu's extras and the credits: the menu's Extras and Credits buttons, three concept
art sketches, two wallpapers in a 4:3 and a wide form, the panel behind the wallpaper calendar,
the extras' small buttons and arrows, and the credits screen with its logo and line backs."""

from PIL import ImageDraw

from demo_draw import (centred_text, font, new_rgba, radial_glow, save_jpg, save_png, shaded_rect,
                       stars, vertical_gradient)
from make_demo_pictures import button_set

W, H = 1024, 768
MENU = ((90, 80, 150), (50, 40, 100))
SMALL = ((70, 110, 170), (30, 60, 110))


def arrows():
    for name, tip, base in (("arrow_left", 6, 34), ("arrow_right", 34, 6)):
        for i, colour in enumerate(((230, 210, 150), (255, 240, 190))):
            img = new_rgba((40, 40))
            ImageDraw.Draw(img).polygon([(tip, 20), (base, 4), (base, 36)], fill=colour + (255,),
                                        outline=(80, 60, 30, 255))
            save_png(img, f"extras/{name}_{i}.png")


def concept_arts():
    """Pencil-like sketches of the three rooms on paper, 280 x 210."""
    paper = (236, 228, 206)
    ink = (70, 60, 50, 255)
    titles = ("Concept: the hall", "Concept: the study", "Concept: the garden")
    for n, title in enumerate(titles, 1):
        img = new_rgba((280, 210), paper + (255,))
        d = ImageDraw.Draw(img)
        d.rectangle([0, 0, 279, 209], outline=(150, 130, 100, 255), width=3)
        if n == 1:  # a door between two windows
            d.rectangle([110, 60, 170, 170], outline=ink, width=3)
            d.ellipse([156, 110, 164, 118], outline=ink, width=2)
            for x in (30, 200):
                d.rectangle([x, 70, x + 50, 120], outline=ink, width=2)
                d.line([x + 25, 70, x + 25, 120], fill=ink, width=1)
        elif n == 2:  # a desk with a lamp and shelves
            d.rectangle([60, 120, 220, 135], outline=ink, width=3)
            d.line([70, 135, 70, 175], fill=ink, width=3)
            d.line([210, 135, 210, 175], fill=ink, width=3)
            d.polygon([(90, 90), (120, 90), (110, 70), (100, 70)], outline=ink)
            d.line([105, 90, 105, 120], fill=ink, width=2)
            for y in (40, 60):
                d.line([150, y, 240, y], fill=ink, width=2)
        else:  # a fountain under a tree
            d.ellipse([80, 140, 200, 175], outline=ink, width=3)
            d.line([140, 100, 140, 155], fill=ink, width=3)
            for a in range(0, 180, 30):
                d.arc([110, 80, 170, 140], 180 + a // 3, 240 + a // 3, fill=ink, width=1)
            d.ellipse([200, 30, 260, 90], outline=ink, width=2)
            d.line([230, 90, 230, 170], fill=ink, width=3)
        centred_text(d, (0, 180, 280, 206), title, font(15, bold=True), ink)
        save_png(img, f"extras/concept/art_{n}.png")


def wallpaper(n, size):
    w, h = size
    if n == 1:  # a night sky over hills
        img = vertical_gradient(size, [(0, (18, 22, 60)), (0.7, (60, 50, 110)),
                                       (1, (30, 24, 50))]).convert("RGBA")
        stars(img, 180, 11, (0, 0, w, int(h * 0.6)))
        img.alpha_composite(radial_glow(size, (int(w * 0.78), int(h * 0.2)), h // 10,
                                        (250, 240, 200), 1.0))
        d = ImageDraw.Draw(img)
        d.polygon([(0, h), (0, int(h * 0.75)), (w * 0.3, h * 0.62), (w * 0.6, h * 0.78),
                   (w, h * 0.66), (w, h)], fill=(20, 18, 36, 255))
    else:  # a sunset garden
        img = vertical_gradient(size, [(0, (250, 170, 90)), (0.55, (220, 100, 80)),
                                       (1, (60, 30, 50))]).convert("RGBA")
        img.alpha_composite(radial_glow(size, (int(w * 0.3), int(h * 0.55)), h // 6,
                                        (255, 230, 150), 1.0))
        d = ImageDraw.Draw(img)
        d.rectangle([0, int(h * 0.7), w, h], fill=(40, 50, 30, 255))
        for i in range(7):
            x = int(w * (0.08 + i * 0.14))
            d.ellipse([x - h // 14, int(h * 0.52), x + h // 14, int(h * 0.68)],
                      fill=(30, 44, 26, 255))
            d.rectangle([x - 4, int(h * 0.66), x + 4, int(h * 0.72)], fill=(50, 36, 24, 255))
    d = ImageDraw.Draw(img)
    centred_text(d, (0, int(h * 0.04), w, int(h * 0.14)), "Silent Keepsake",
                 font(h // 16, bold=True), (255, 246, 220, 230), shadow=(0, 0, 0, 140))
    return img.convert("RGB")


def credits_pictures():
    bg = vertical_gradient((W, H), [(0, (12, 10, 28)), (1, (40, 30, 60))]).convert("RGBA")
    stars(bg, 140, 5)
    save_jpg(bg, "locations/credits/bg.jpg")
    logo = new_rgba((300, 110))
    shaded_rect(logo, (0, 0, 300, 110), (120, 90, 150), (60, 40, 90), radius=18,
                outline=(240, 220, 160, 255), width=3)
    d = ImageDraw.Draw(logo)
    centred_text(d, (0, 10, 300, 70), "Silent Keepsake", font(30, bold=True), (255, 240, 200, 255),
                 shadow=(0, 0, 0, 150))
    centred_text(d, (0, 66, 300, 100), "a demo game", font(18), (230, 220, 250, 255))
    save_png(logo, "locations/credits/logo.png")
    section = new_rgba((420, 44))
    shaded_rect(section, (0, 0, 420, 44), (90, 70, 130), (50, 36, 80), radius=12,
                outline=(230, 210, 150, 200), width=2)
    save_png(section, "locations/credits/back_section.png")
    member = new_rgba((320, 34))
    shaded_rect(member, (0, 0, 320, 34), (40, 34, 70), (28, 24, 50), radius=10)
    save_png(member, "locations/credits/back_member.png")


def make():
    button_set("gui/buttons/menu_extras", (194, 39), "Extras", MENU)
    button_set("gui/buttons/menu_credits", (194, 39), "Credits", MENU)
    button_set("gui/buttons/menu_set", (120, 40), "Set", SMALL)
    button_set("gui/buttons/menu_save", (120, 40), "Save", SMALL)
    button_set("gui/buttons/menu_ok", (120, 40), "OK", SMALL)
    # the mark around the chosen soundtrack track: a ring, so the track's name shows through
    mark = new_rgba((280, 40))
    ImageDraw.Draw(mark).rounded_rectangle([1, 1, 278, 38], radius=10, fill=(250, 220, 120, 50),
                                           outline=(250, 220, 120, 255), width=3)
    save_png(mark, "extras/track_mark.png")
    arrows()
    concept_arts()
    for n in (1, 2):
        save_jpg(wallpaper(n, (1024, 768)), f"extras/wp/{n}.jpg", quality=85)
        save_jpg(wallpaper(n, (1280, 720)), f"extras/wp/{n}_wide.jpg", quality=85)
    # the calendar's own panel, drawn at 1920 x 1080 size behind the month
    panel = new_rgba((600, 470))
    shaded_rect(panel, (0, 0, 600, 470), (20, 18, 40), (10, 8, 24), radius=24,
                outline=(240, 220, 160, 220), width=3)
    panel.putalpha(panel.getchannel("A").point(lambda a: a * 200 // 255))
    save_png(panel, "extras/calendar/panel.png")
    credits_pictures()
