// The look of the menu bar and its popups, drawn with Xft: the font and colours, the items' layout, the
// bar, the popup with its check marks, and the underlined mnemonic letters.
#include "platform/linux/fontconfig_loading.h"
#include "platform/linux/x11_menu_record.h"

namespace {

using menu::Label;

constexpr int kBarPadding = 7;    // left and right of a bar item's text
constexpr int kCheckGutter = 26;  // left of a popup item's text, where the check mark goes
constexpr int kItemRightPad = 28; // right of a popup item's text
constexpr int kPopupMinWidth = 110;

constexpr unsigned kBarColour = 0xF0F0F0;
constexpr unsigned kBorderColour = 0x979797;
constexpr unsigned kHighlightColour = 0x0078D7;

// The font and colours of every menu, made once.
struct Look {
    XftFont* font = nullptr;
    XftColor text{}, highlightText{}, bar{}, popup{}, border{}, highlight{};
};

// Widens each 8-bit channel to the 16 bits XRender uses by multiplying by 257, which repeats the
// byte: 0x78 becomes 0x7878 and 0xFF becomes 0xFFFF, so full intensity stays full. Alpha is fixed
// at opaque.
XftColor MakeColour(Display* dpy, unsigned rgb) {
    XRenderColor value = {static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257),
                          static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257),
                          static_cast<unsigned short>((rgb & 0xFF) * 257), 0xFFFF};
    XftColor colour{};
    int screen = DefaultScreen(dpy);
    XftColorAllocValue(dpy, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen), &value, &colour);
    return colour;
}

// Built on the first call and kept for the life of the process, so the display passed then is the
// one the font and colours belong to. The wait for fontconfig has to come before the font is
// opened, because Xft resolves the name through it.
const Look& look(Display* dpy) {
    static Look* l = nullptr;
    if (!l) {
        l = new Look;
        fontconfig::WaitUntilLoaded();
        l->font = XftFontOpenName(dpy, DefaultScreen(dpy), "sans-serif:pixelsize=12");
        l->text = MakeColour(dpy, 0x000000);
        l->highlightText = MakeColour(dpy, 0xFFFFFF);
        l->bar = MakeColour(dpy, kBarColour);
        l->popup = MakeColour(dpy, menu::kPopupColour);
        l->border = MakeColour(dpy, kBorderColour);
        l->highlight = MakeColour(dpy, kHighlightColour);
    }
    return *l;
}

// Returns the pen advance (xOff) rather than the inked width, so trailing spaces count and prefix
// widths can be subtracted from one another. Without a font the width is 0, and items shrink to
// their padding.
int TextWidth(Display* dpy, const std::string& text, size_t length) {
    const Look& l = look(dpy);
    if (!l.font || length == 0) {
        return 0;
    }
    XGlyphInfo extents;
    XftTextExtents8(dpy, l.font, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(length),
                    &extents);
    return extents.xOff;
}

void DrawLabel(HMENU m, XftDraw* draw, const Label& label, int x, int top, int height, bool highlighted) {
    const Look& l = look(m->dpy);
    if (!l.font) {
        return;
    }
    const XftColor& colour = highlighted ? l.highlightText : l.text;
    // Centres the font's full line height in the row, then steps down to the baseline: with ascent
    // 11 and descent 3 in a row of 20 at top 0, that is 3 + 11 = 14.
    int baseline = top + (height - (l.font->ascent + l.font->descent)) / 2 + l.font->ascent;
    XftDrawString8(draw, &colour, l.font, x, baseline, reinterpret_cast<const FcChar8*>(label.text.data()),
                   static_cast<int>(label.text.size()));
    if (label.mnemonic >= 0) {
        // The underline spans the advance from the text before the mnemonic to the text including
        // it. A negative mnemonic means the label has none.
        int from = TextWidth(m->dpy, label.text, label.mnemonic);
        int to = TextWidth(m->dpy, label.text, label.mnemonic + 1);
        XftDrawRect(draw, &colour, x + from, baseline + 2, to - from, 1);
    }
}

} // namespace

namespace menu {

// The bar items' places and widths, and each popup's width, from the font's text widths.
void LayOut(HMENU m) {
    // Measures once per attachment: Attach clears the flag, and later calls return at once.
    if (m->laidOut) {
        return;
    }
    m->laidOut = true;
    int x = 0;
    for (HMENU__::Popup& p : m->popups) {
        p.x = x;
        p.width = TextWidth(m->dpy, p.label.text, p.label.text.size()) + 2 * kBarPadding;
        x += p.width;
        // The minimum holds until a text passes 56 pixels, since gutter and right padding take 54
        // of the 110.
        p.popupWidth = kPopupMinWidth;
        for (const HMENU__::Item& item : p.items) {
            int width =
                kCheckGutter + TextWidth(m->dpy, item.label.text, item.label.text.size()) + kItemRightPad;
            if (width > p.popupWidth) {
                p.popupWidth = width;
            }
        }
    }
}

void DrawBar(HMENU m) {
    if (!m->barDraw) {
        return;
    }
    // Must come before drawing, as the item positions read below are set there.
    LayOut(m);
    const Look& l = look(m->dpy);
    XftDrawRect(m->barDraw, &l.bar, 0, 0, m->barWidth, menu::kBarHeight);
    for (size_t i = 0; i < m->popups.size(); ++i) {
        const HMENU__::Popup& p = m->popups[i];
        bool highlighted = m->hot == static_cast<int>(i);
        if (highlighted) {
            XftDrawRect(m->barDraw, &l.highlight, p.x, 1, p.width, menu::kBarHeight - 2);
        }
        DrawLabel(m, m->barDraw, p.label, p.x + kBarPadding, 0, menu::kBarHeight, highlighted);
    }
    XFlush(m->dpy);
}

// Does nothing while no popup is open, which lets CheckMenuItem call it after every state change.
void DrawPopup(HMENU m) {
    if (!m->popupDraw || m->open < 0) {
        return;
    }
    const Look& l = look(m->dpy);
    const HMENU__::Popup& p = m->popups[m->open];
    // Filling the whole window with the border colour and then all but the outer pixel leaves a
    // one-pixel frame.
    XftDrawRect(m->popupDraw, &l.border, 0, 0, m->popupW, m->popupH);
    XftDrawRect(m->popupDraw, &l.popup, 1, 1, m->popupW - 2, m->popupH - 2);
    for (size_t i = 0; i < p.items.size(); ++i) {
        const HMENU__::Item& item = p.items[i];
        // The offset of 2 matches the one PopupItemAt subtracts, so drawn rows and clickable rows
        // coincide; change both together, along with the popup height in OpenPopup.
        int top = 2 + static_cast<int>(i) * kItemHeight;
        bool highlighted = m->popupHot == static_cast<int>(i);
        if (highlighted) {
            XftDrawRect(m->popupDraw, &l.highlight, 2, top, m->popupW - 4, kItemHeight);
        }
        if (item.state & MF_CHECKED) {
            // A tick drawn as two strokes, so that it needs no particular glyph.
            int mid = top + kItemHeight / 2;
            XPoint tick[] = {{8, static_cast<short>(mid)},
                             {11, static_cast<short>(mid + 3)},
                             {17, static_cast<short>(mid - 4)}};
            XSetForeground(m->dpy, m->popupGc, highlighted ? 0xFFFFFF : 0x000000);
            XDrawLines(m->dpy, m->popup, m->popupGc, tick, 3, CoordModeOrigin);
        }
        DrawLabel(m, m->popupDraw, item.label, kCheckGutter, top, kItemHeight, highlighted);
    }
    XFlush(m->dpy);
}

} // namespace menu
