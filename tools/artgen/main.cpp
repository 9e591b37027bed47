// artgen: draws every picture of the application's skin into a folder, in one look: deep blue
// and sky-blue gradients, white rounded shapes, texts in a CJK sans-serif font.
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// Shared palette. kDeep and kBlue fill the dark title bar and toolbar, kSky ends the lighter
// gradients and is the default button colour, kPale tints pale backgrounds, kInk colours body
// text, and kAccent marks the action buttons and the warning badge.
const QColor kDeep(0x0d, 0x47, 0xa1);
const QColor kBlue(0x15, 0x65, 0xc0);
const QColor kSky(0x21, 0xaf, 0xf3);
const QColor kPale(0xe3, 0xf2, 0xfd);
const QColor kInk(0x26, 0x32, 0x38);
const QColor kAccent(0xff, 0x8f, 0x00);

// Every text is drawn in this family. main sets it once from the first installed candidate and
// exits before drawing anything if none is found.
QString gFamily;

// Builds the font for text() with a pixel size rather than a point size, so captions are sized in
// the same logical pixels as every other shape. This also means they are doubled along with them
// when gScale is 2.
QFont font(int px, bool bold = false) {
    QFont f(gFamily);
    f.setPixelSize(px);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Pictures are drawn in the application's pixels; at scale 2 every canvas has twice the pixels
// each way and the painter draws on it in the same coordinates (the "@2x" set for dense screens).
int gScale = 1;

// Allocates w*gScale by h*gScale physical pixels but sets the device pixel ratio, so painters keep
// using the logical w×h coordinates. For example, canvas(30, 26) at scale 2 is a 60×52 image drawn
// as if 30×26. Premultiplied ARGB keeps the alpha channel. The default fill is fully transparent,
// and opaque pictures pass a colour.
QImage canvas(int w, int h, QColor fill = Qt::transparent) {
    QImage img(w * gScale, h * gScale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(gScale);
    img.fill(fill);
    return img;
}

// The gradient runs from the top edge (a) to the bottom edge (b), so it shades vertically across
// any width.
void hgrad(QPainter &p, QRectF r, QColor a, QColor b) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(r, g);
}

// Leaves the font and pen set on the painter. A caller that strokes shapes after calling this must
// set its own pen. The text is centred in r unless flags say otherwise.
void text(QPainter &p, QRectF r, const QString &t, int px, QColor c, bool bold = false,
          int flags = Qt::AlignCenter) {
    p.setFont(font(px, bold));
    p.setPen(c);
    p.drawText(r, flags, t);
}

// Round badge with a glyph (message-box pictures and icons).
QImage badge(int size, QColor color, const QString &glyph, bool triangle = false) {
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A 6% inset on each side leaves room for the outline pen, so the antialiased edge is not
    // clipped at the image border. At size 64, m is 3.84 and the shape spans 56.32 pixels.
    const qreal m = size * 0.06;
    QRectF r(m, m, size - 2 * m, size - 2 * m);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, color.lighter(130));
    g.setColorAt(1, color);
    p.setBrush(g);
    // The outline grows with size: 32/32 + 0.5 = 1.5 at size 32, and 2.5 at size 64.
    p.setPen(QPen(color.darker(130), size / 32.0 + 0.5));
    // The triangle's apex is at the top centre. Its glyph box is pushed down by 20% of the height
    // so the glyph sits in the wider lower part, and the glyph font is 50% of the size instead of
    // the circle's 58%.
    if (triangle) {
        QPainterPath path;
        path.moveTo(r.center().x(), r.top());
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.left(), r.bottom());
        path.closeSubpath();
        p.drawPath(path);
        text(p, r.adjusted(0, r.height() * 0.2, 0, 0), glyph, int(size * 0.5), Qt::white, true);
    } else {
        p.drawEllipse(r);
        text(p, r, glyph, int(size * 0.58), Qt::white, true);
    }
    return img;
}

// A picture button with a caption: state 1 normal, 2 pointer over, 3 pressed.
QImage captionButton(int w, int h, const QString &caption, int state, QColor base = kSky) {
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // State 2 lightens the base by 15% and state 3 darkens it by 15%. Any other value, including
    // the 1 that main always passes, keeps the base as it is.
    QColor c = state == 2 ? base.lighter(115) : state == 3 ? base.darker(115) : base;
    // The half-pixel offset and the one-pixel-smaller rectangle put the 1-pixel outline on pixel
    // centres, so it stays crisp and is not clipped at the edge.
    QRectF r(0.5, 0.5, w - 1, h - 1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, c.lighter(112));
    g.setColorAt(1, c);
    p.setBrush(g);
    p.setPen(QPen(c.darker(125), 1));
    p.drawRoundedRect(r, 5, 5);
    // The caption size follows the height: 46% of 35 gives 16 pixels for the 120×35 message
    // buttons.
    text(p, r, caption, int(h * 0.46), Qt::white, true);
    return img;
}

// Simple line-art glyphs for the toolbar.
void glyph(QPainter &p, const QString &kind, QRectF r, QColor c) {
    // Saving and restoring the painter state keeps the pen, brush and antialiasing set here from
    // leaking into the caller's later drawing.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke width is a twelfth of the box width (45/12 = 3.75 for toolbar glyphs). Round caps
    // and joins soften the line ends.
    QPen pen(c, r.width() / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal x = r.left(), y = r.top(), w = r.width(), h = r.height();
    // P maps fractions of the box (0 to 1 on each axis) to painter coordinates, so every shape
    // below scales with r. For example, P(0.5, 0.5) is the box centre.
    auto P = [&](qreal fx, qreal fy) { return QPointF(x + fx * w, y + fy * h); };
    // A kind that matches none of these branches draws nothing, leaving only the background and
    // caption.
    if (kind == "home") {
        QPolygonF roof{P(0.1, 0.5), P(0.5, 0.12), P(0.9, 0.5)};
        p.drawPolyline(roof);
        p.drawRect(QRectF(P(0.22, 0.45), P(0.78, 0.9)));
        p.drawRect(QRectF(P(0.42, 0.62), P(0.58, 0.9)));
    } else if (kind == "bank") {
        p.drawRoundedRect(QRectF(P(0.15, 0.12), P(0.7, 0.9)), 3, 3);
        p.drawRoundedRect(QRectF(P(0.3, 0.08), P(0.85, 0.82)), 3, 3);
        p.drawLine(P(0.42, 0.3), P(0.74, 0.3));
        p.drawLine(P(0.42, 0.45), P(0.74, 0.45));
        p.drawLine(P(0.42, 0.6), P(0.64, 0.6));
    } else if (kind == "outline") {
        for (int i = 0; i < 4; ++i) {
            const qreal fy = 0.2 + i * 0.2;
            p.drawEllipse(P(0.18, fy), w * 0.04, w * 0.04);
            // Odd rows start 0.1 further right, indenting alternate lines.
            p.drawLine(P(0.32 + (i % 2) * 0.1, fy), P(0.85, fy));
        }
    } else if (kind == "star") {
        QPolygonF s;
        for (int i = 0; i < 10; ++i) {
            // Ten points alternate between outer radius 0.42 and inner radius 0.18. They start at
            // the top (-90°) and step 36° each, which forms a five-pointed star.
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            const qreal rad = (i % 2 ? 0.18 : 0.42);
            s << P(0.5 + rad * std::cos(a), 0.52 + rad * std::sin(a));
        }
        p.drawPolygon(s);
    } else if (kind == "exam") {
        p.drawRoundedRect(QRectF(P(0.1, 0.15), P(0.9, 0.68)), 3, 3);
        p.drawLine(P(0.5, 0.68), P(0.5, 0.82));
        p.drawLine(P(0.3, 0.85), P(0.7, 0.85));
        p.drawPolyline(QPolygonF{P(0.3, 0.42), P(0.45, 0.55), P(0.7, 0.3)});
    } else if (kind == "search") {
        p.drawEllipse(QRectF(P(0.15, 0.12), P(0.65, 0.62)));
        p.drawLine(P(0.58, 0.56), P(0.86, 0.86));
    } else if (kind == "error") {
        p.drawRoundedRect(QRectF(P(0.18, 0.1), P(0.82, 0.9)), 3, 3);
        p.drawLine(P(0.36, 0.36), P(0.64, 0.64));
        p.drawLine(P(0.64, 0.36), P(0.36, 0.64));
    } else if (kind == "update") {
        // Qt arc angles are in sixteenths of a degree. The arc starts at 30° and sweeps 280°
        // counter-clockwise, leaving an 80° gap on the right where the arrowhead polyline sits.
        p.drawArc(QRectF(P(0.15, 0.15), P(0.85, 0.85)), 30 * 16, 280 * 16);
        p.drawPolyline(QPolygonF{P(0.72, 0.08), P(0.8, 0.3), P(0.58, 0.34)});
    }
    p.restore();
}

QImage toolButton(const QString &caption, const QString &kind, int state) {
    // The 113-pixel height and kBlue-to-kDeep gradient are the same as Toolbar.jpg's, so the
    // button's background lines up with the strip behind it.
    const int w = 111, h = 113;
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    hgrad(p, QRectF(0, 0, w, h), kBlue, kDeep);
    // Hover (2) and pressed (3) add a translucent white rounded highlight, with a stronger outline
    // and fill when pressed. State 1 is the bare gradient.
    if (state > 1) {
        QRectF r(6, 6, w - 12, h - 12);
        p.setPen(QPen(QColor(255, 255, 255, state == 3 ? 160 : 110), 1));
        p.setBrush(QColor(255, 255, 255, state == 3 ? 70 : 40));
        p.drawRoundedRect(r, 8, 8);
    }
    // When pressed, the glyph and caption turn a warm yellow and the glyph drops one pixel so the
    // button looks pushed in.
    const QColor ink = state == 3 ? QColor(0xff, 0xe0, 0x82) : Qt::white;
    glyph(p, kind, QRectF(33, 16 + (state == 3 ? 1 : 0), 45, 45), ink);
    text(p, QRectF(0, 70, w, 30), caption, 17, ink, true);
    return img;
}

QImage titleImage(const QString &kind, int state) {
    const int w = 30, h = 26;
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // States above 1 add a rounded backdrop. It is red for close, a darker red when pressed, and
    // translucent white for the other kinds.
    if (state > 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(kind == "close" ? QColor(state == 3 ? 0xb7 : 0xe5, 0x39, 0x35)
                                   : QColor(255, 255, 255, state == 3 ? 90 : 60));
        p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 4, 4);
    }
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Any kind other than min, max or restore falls through to the close cross.
    if (kind == "min")
        p.drawLine(QPointF(9, 17), QPointF(21, 17));
    else if (kind == "max")
        p.drawRect(QRectF(9, 7, 12, 11));
    else if (kind == "restore") {
        p.drawRect(QRectF(8, 10, 10, 9));
        p.drawPolyline(
            QPolygonF{QPointF(11, 10), QPointF(11, 7), QPointF(22, 7), QPointF(22, 16), QPointF(18, 16)});
    } else {
        p.drawLine(QPointF(10, 8), QPointF(20, 18));
        p.drawLine(QPointF(20, 8), QPointF(10, 18));
    }
    return img;
}

// A 150×110 tile with a diagonal gradient from a lighter tint to color. The glyph sits top left
// with the caption to its right, and a smaller, slightly translucent subtitle runs across the
// lower part.
QImage homeTile(const QString &caption, const QString &sub, QColor color, const QString &kind) {
    const int w = 150, h = 110;
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(1, 1, w - 2, h - 2);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, color.lighter(118));
    g.setColorAt(1, color);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, 10, 10);
    glyph(p, kind, QRectF(12, 14, 40, 40), Qt::white);
    text(p, QRectF(56, 16, w - 62, 30), caption, 20, Qt::white, true, Qt::AlignLeft | Qt::AlignVCenter);
    text(p, QRectF(12, 66, w - 24, 34), sub, 13, QColor(255, 255, 255, 225), false,
         Qt::AlignLeft | Qt::AlignVCenter);
    return img;
}

QImage pill(const QString &caption, int w, int h, QColor color) {
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    // A corner radius of half the height makes both ends fully round. The caption is half the
    // height, so a 44-high pill gets 22-pixel text.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h / 2.0, h / 2.0);
    text(p, QRectF(0, 0, w, h), caption, int(h * 0.5), Qt::white, true);
    return img;
}

// Text only, left-aligned and vertically centred on a transparent canvas. It is bold unless bold
// is false.
QImage label(const QString &t, int w, int h, int px, QColor c, bool bold = true) {
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    text(p, QRectF(0, 0, w, h), t, px, c, bold, Qt::AlignLeft | Qt::AlignVCenter);
    return img;
}

QImage splash() {
    const int w = 523, h = 285;
    QImage img = canvas(w, h, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The diagonal gradient from the top-left to the bottom-right corner covers the white fill
    // entirely.
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, kDeep);
    g.setColorAt(1, kSky);
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 28));
    // Two large faint circles centred partly outside the canvas, so only arcs of them show in the
    // corners.
    p.drawEllipse(QPointF(w - 40, 20), 150, 150);
    p.drawEllipse(QPointF(60, h + 40), 120, 120);
    // Emblem: a white cross in a rounded square.
    p.setBrush(Qt::white);
    // The emblem is drawn here at fixed coordinates. The white square spans 40 to 104
    // horizontally, and both blue bars are centred on (72, 84), the centre of that square.
    p.drawRoundedRect(QRectF(40, 52, 64, 64), 14, 14);
    p.setBrush(kBlue);
    p.drawRect(QRectF(66, 62, 12, 44));
    p.drawRect(QRectF(50, 78, 44, 12));
    text(p, QRectF(120, 48, 380, 44), QStringLiteral("Quelvo"), 40, Qt::white, true,
         Qt::AlignLeft | Qt::AlignVCenter);
    text(p, QRectF(122, 92, 380, 30), QStringLiteral("卫生专业技术资格考试 · 考试题库"), 20, Qt::white, false,
         Qt::AlignLeft | Qt::AlignVCenter);
    // A one-pixel translucent rule separates the title block from the feature line.
    p.fillRect(QRectF(40, 150, 443, 1), QColor(255, 255, 255, 120));
    text(p, QRectF(40, 160, 443, 28), QStringLiteral("章节练习 · 模拟考试 · 错题复习 · 考试大纲"), 16,
         QColor(255, 255, 255, 230), false, Qt::AlignLeft | Qt::AlignVCenter);
    text(p, QRectF(40, 240, 443, 24), QStringLiteral("正在加载题库，请稍候……"), 13,
         QColor(255, 255, 255, 200), false, Qt::AlignLeft | Qt::AlignVCenter);
    return img;
}

// The application's emblem: a blue cross on a white rounded square.
QImage emblem(int size) {
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // All geometry is in fractions of size, so any size scales evenly. Each bar is centred at 0.5
    // because 0.44 + 0.12/2 = 0.5. At size 33 the square spans about 21 pixels and the bars are
    // about 4 pixels wide.
    p.drawRoundedRect(QRectF(s * 0.18, s * 0.18, s * 0.64, s * 0.64), s * 0.15, s * 0.15);
    p.setBrush(kBlue);
    p.drawRect(QRectF(s * 0.44, s * 0.27, s * 0.12, s * 0.46));
    p.drawRect(QRectF(s * 0.27, s * 0.44, s * 0.46, s * 0.12));
    return img;
}

// The application's icon for desktops: the emblem's cross in white on a blue rounded square.
QImage appIcon(int size) {
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, kSky);
    g.setColorAt(1, kBlue);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    // Unlike emblem, the square nearly fills the image (6% margin) and the cross is white with
    // rounded ends. 0.41 + 0.18/2 = 0.5 keeps both bars centred.
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.2, s * 0.2);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(s * 0.41, s * 0.22, s * 0.18, s * 0.56), s * 0.04, s * 0.04);
    p.drawRoundedRect(QRectF(s * 0.22, s * 0.41, s * 0.56, s * 0.18), s * 0.04, s * 0.04);
    return img;
}

// A plain vertical gradient from a at the top to b at the bottom, without antialiasing, since it
// only fills an axis-aligned rectangle.
QImage gradientStrip(int w, int h, QColor a, QColor b) {
    QImage img = canvas(w, h);
    QPainter p(&img);
    hgrad(p, QRectF(0, 0, w, h), a, b);
    return img;
}

QImage homeBackground() {
    const int w = 1033, h = 526;
    QImage img = canvas(w, h, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0xf5, 0xfa, 0xff));
    g.setColorAt(1, kPale);
    p.fillRect(img.rect(), g);
    // Banner.
    QRectF banner(24, 20, w - 48, 150);
    QLinearGradient bg(banner.topLeft(), banner.topRight());
    bg.setColorAt(0, kBlue);
    bg.setColorAt(1, kSky);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(banner, 14, 14);
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawEllipse(QPointF(w - 120, 40), 110, 110);
    // White card behind the exam countdown.
    p.setBrush(QColor(255, 255, 255, 240));
    // The countdown card spans x 744 to 1006, inside the banner's right end.
    p.drawRoundedRect(QRectF(744, 38, 262, 104), 12, 12);
    text(p, QRectF(56, 38, 600, 40), QStringLiteral("卫生专业技术资格考试"), 30, Qt::white, true,
         Qt::AlignLeft | Qt::AlignVCenter);
    text(p, QRectF(58, 82, 600, 28), QStringLiteral("科学备考 · 章节精练 · 全真模拟"), 18,
         QColor(255, 255, 255, 230), false, Qt::AlignLeft | Qt::AlignVCenter);
    // Panel for the lower rows.
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0xcf, 0xe3, 0xf5), 1));
    // The lower panel spans y 190 to 506, leaving a 20-pixel margin at the bottom of the 526-pixel
    // page.
    p.drawRoundedRect(QRectF(24, 190, w - 48, 316), 14, 14);
    return img;
}

// The exam room's entry: a full-screen backdrop (stretched), the login box and the candidate card.
QImage examBackground() {
    const int w = 1280, h = 800;
    QImage img = canvas(w, h, kDeep);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient vector ends at (512, 800), so colours change mostly downward with a slight
    // left-to-right slant. The 0.6 stop keeps kBlue through most of the height before kSky.
    QLinearGradient g(0, 0, w * 0.4, h);
    g.setColorAt(0, kDeep);
    g.setColorAt(0.6, kBlue);
    g.setColorAt(1, kSky);
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawEllipse(QPointF(w - 160, 120), 320, 320);
    p.drawEllipse(QPointF(140, h + 60), 300, 300);
    p.setBrush(QColor(255, 255, 255, 14));
    QPainterPath wave;
    // The wave starts 78% down the left edge, curves to 74% down the right edge, and is closed
    // along the bottom. It is filled with a very faint white.
    wave.moveTo(0, h * 0.78);
    wave.cubicTo(w * 0.3, h * 0.68, w * 0.6, h * 0.9, w, h * 0.74);
    wave.lineTo(w, h);
    wave.lineTo(0, h);
    wave.closeSubpath();
    p.drawPath(wave);
    return img;
}

// White rounded panel with a coloured band of `band` pixels across its top.
void bandedPanel(QPainter &p, int w, int h, int band) {
    // Sets antialiasing itself, so callers only need a painter on a fresh canvas.
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1, 1, w - 2, h - 2);
    p.setPen(QPen(QColor(0xbb, 0xd6, 0xf0), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 12, 12);
    QPainterPath top;
    // The band is the rounded panel shape intersected with a rectangle band pixels tall from the
    // top. It keeps the panel's rounded top corners, ends in a straight edge, and covers the part
    // of the border drawn above it.
    top.addRoundedRect(r, 12, 12);
    QPainterPath cut;
    cut.addRect(QRectF(0, 0, w, band));
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, kBlue);
    g.setColorAt(1, kSky);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(top.intersected(cut));
}

QImage examLoginBox() {
    const int w = 480, h = 300;
    QImage img = canvas(w, h);
    QPainter p(&img);
    bandedPanel(p, w, h, 64);
    // The admission-number field's underline.
    p.fillRect(QRectF(172, 150, 246, 2), kSky);
    return img;
}

QImage examCard() {
    const int w = 520, h = 580;
    QImage img = canvas(w, h);
    QPainter p(&img);
    bandedPanel(p, w, h, 44);
    // The photo frame with a placeholder head and shoulders.
    const QRectF photo(216, 54, 88, 108);
    p.setBrush(QColor(0xf1, 0xf5, 0xf9));
    p.setPen(QPen(QColor(0x90, 0xa4, 0xae), 1, Qt::DashLine));
    p.drawRect(photo);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb0, 0xbe, 0xc5));
    // The head is an ellipse 38 pixels below the frame top.
    p.drawEllipse(QPointF(photo.center().x(), photo.top() + 38), 17, 20);
    QPainterPath shoulders;
    shoulders.moveTo(photo.left() + 12, photo.bottom() - 6);
    // The shoulders curve from near the bottom corners up to about 66 pixels below the frame top,
    // and the path is closed along the bottom.
    shoulders.cubicTo(photo.left() + 14, photo.top() + 66, photo.right() - 14, photo.top() + 66,
                      photo.right() - 12, photo.bottom() - 6);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    // Rules above and below the card lines.
    p.fillRect(QRectF(40, 166, w - 80, 1), QColor(0xcf, 0xe3, 0xf5));
    p.fillRect(QRectF(40, 449, w - 80, 1), QColor(0xcf, 0xe3, 0xf5));
    return img;
}

// The backup and restore windows' background: the label, the "…" box of the browse button and
// the explanation; the path box and the two buttons are controls of their own.
QImage dataFileBackground(QColor accent) {
    const int w = 400, h = 200;
    QImage img = canvas(w, h, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, kPale);
    p.fillRect(img.rect(), g);
    // accent is the only parameter, so the backup and restore backgrounds differ only in this
    // 6-pixel left stripe.
    p.fillRect(QRectF(0, 0, 6, h), accent);
    text(p, QRectF(20, 14, 300, 28), QStringLiteral("数据备份文件"), 16, kInk, true,
         Qt::AlignLeft | Qt::AlignVCenter);
    // Half-pixel coordinates keep the 1-pixel outline crisp. The box spans x 344.5 to 379.5 and y
    // 48.5 to 77.5.
    QRectF dots(344.5, 48.5, 35, 29);
    p.setPen(QPen(QColor(0x90, 0xb4, 0xd8), 1));
    p.setBrush(QColor(0xf3, 0xf8, 0xfd));
    p.drawRoundedRect(dots, 3, 3);
    // The text box is raised 4 pixels to lift the ellipsis, which sits low on its baseline, toward
    // the box centre.
    text(p, dots.adjusted(0, -4, 0, 0), QStringLiteral("…"), 16, kBlue, true);
    // Drawn directly rather than through text() because the explanation needs word wrap and top
    // alignment within its 360×58 box.
    p.setFont(font(12));
    p.setPen(QColor(0x54, 0x6e, 0x7a));
    p.drawText(QRectF(20, 86, 360, 58), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("说明：重装系统或重新安装本软件时，请进行数据备份操作，重新安装本软件后，"
                              "再进行数据还原操作。这样，可以保留原来的答题历史记录等重要数据。"));
    return img;
}

} // namespace

int main(int argc, char **argv) {
    // A QGuiApplication must exist before fonts can be listed or text drawn. No window is ever
    // shown.
    QGuiApplication app(argc, argv);
    // argv[1], the output folder, is required. Everything after it is optional.
    if (argc < 2) {
        std::fprintf(stderr, "usage: artgen <output folder> [--scale N] [name...]\n");
        return 2;
    }
    // The candidates are tried in order, and the first installed family wins.
    for (const QString &f : {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                             QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Serif CJK SC")})
        if (QFontDatabase::families().contains(f)) {
            gFamily = f;
            break;
        }
    // Exits with status 1 before writing anything.
    if (gFamily.isEmpty()) {
        std::fprintf(stderr, "artgen: no CJK font found (install fonts-noto-cjk)\n");
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // mkpath creates missing parents and also succeeds when the folder exists. Its result is not
    // checked, so a failure shows up later as a save error.
    QDir().mkpath(out);
    int first = 2;
    // --scale is recognised only right after the folder. A value that is not a number or is below
    // 1 becomes 1 ("--scale x" gives 1). A lone "--scale" with no value is treated as a picture
    // name and later reported as unknown.
    if (argc > 3 && QByteArray(argv[2]) == "--scale") {
        gScale = std::max(1, QByteArray(argv[3]).toInt());
        first = 4;
    }

    // Each picture is registered under its output file name with a function that draws it. Nothing
    // is drawn until the write loop, so only requested pictures are rendered, and the extension
    // later decides the format and whether alpha is flattened.
    std::map<QString, std::function<QImage()>> art;
    art["Splash.jpg"] = splash;
    struct Kind {
        const char *name;
        QColor color;
        const char *glyph;
        bool tri;
    } kinds[] = {{"MInfo", kBlue, "i", false},
                 {"MWarning", kAccent, "!", true},
                 {"MError", QColor(0xd3, 0x2f, 0x2f), "×", false},
                 {"MQuestion", QColor(0x00, 0x89, 0x7b), "?", false}};
    // Each kind yields a 32-pixel .ico and a 64-pixel .png. The fields are copied into locals that
    // the lambdas capture by value.
    for (const Kind &k : kinds) {
        const QColor c = k.color;
        const QString g = QString::fromUtf8(k.glyph);
        const bool tri = k.tri;
        art[QString::fromLatin1(k.name) + ".ico"] = [=] { return badge(32, c, g, tri); };
        art[QString::fromLatin1(k.name) + ".png"] = [=] { return badge(64, c, g, tri); };
    }
    art["MsgTitle.png"] = [] { return gradientStrip(477, 33, kSky, kBlue); };
    art["MsgBody.png"] = [] { return gradientStrip(477, 161, Qt::white, QColor(0xf3, 0xf8, 0xfd)); };
    art["MsgBottom.png"] = [] { return gradientStrip(477, 98, QColor(0xf3, 0xf8, 0xfd), kPale); };
    art["MsgYes.png"] = [] { return captionButton(120, 35, QStringLiteral("是"), 1); };
    art["MsgNo.png"] = [] {
        return captionButton(120, 35, QStringLiteral("否"), 1, QColor(0x78, 0x90, 0x9c));
    };
    art["MsgCancel.png"] = [] {
        return captionButton(120, 35, QStringLiteral("取消"), 1, QColor(0x78, 0x90, 0x9c));
    };
    art["MsgClose.png"] = [] {
        QImage img = titleImage("close", 1);
        // Drawn at the 30×26 title-button size, then smoothly resized to 27×22 with the aspect
        // ratio ignored.
        return img.scaled(27, 22, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    art["MsgLogo.png"] = [] { return emblem(33); };
    art["TitleBar.jpg"] = [] { return gradientStrip(1033, 34, kDeep, kDeep.darker(110)); };
    art["Logo.png"] = [] { return emblem(34); };
    // The desktop icon in the usual sizes (for the package; not a window picture).
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        art[QStringLiteral("quelvo-%1.png").arg(size)] = [size] { return appIcon(size); };
    // Each of Min, Max and Close yields a transparent normal-state .png and opaque hover and
    // pressed .jpg files, such as imgClose_1.png, imgClose_2.jpg and imgClose_3.jpg. titleImage
    // receives the lower-cased name.
    for (const char *k : {"Min", "Max", "Close"}) {
        const QString kind = QString::fromLatin1(k).toLower();
        art[QStringLiteral("img%1_1.png").arg(QLatin1String(k))] = [=] { return titleImage(kind, 1); };
        for (int state : {2, 3})
            art[QStringLiteral("img%1_%2.jpg").arg(QLatin1String(k)).arg(state)] = [=] {
                // Backing with kDeep here matters because the write loop would otherwise flatten
                // the translucent highlight onto white.
                QImage i = canvas(30, 26, kDeep); // JPEG has no transparency: the title bar's colour
                QPainter(&i).drawImage(0, 0, titleImage(kind, state));
                return i;
            };
    }
    // Normal-state maximise and restore glyphs under their own names.
    art["max1.png"] = [] { return titleImage("max", 1); };
    art["max2.png"] = [] { return titleImage("restore", 1); };
    art["Toolbar.jpg"] = [] { return gradientStrip(1033, 113, kBlue, kDeep); };
    struct Tool {
        const char *name, *caption, *glyph;
    } tools[] = {{"Img_HomePage", "首页", "home"},          {"Img_KaoSTK", "考试题库", "bank"},
                 {"Img_KaoSTG", "考试大纲", "outline"},     {"Img_MySC", "我的收藏", "star"},
                 {"ImgPeopleMachine", "人机对话", "exam"},  {"Img_ProblemSearch", "试题查询", "search"},
                 {"Img_ErrorProblem", "错题题库", "error"}, {"Img_SoftUpdate", "软件升级", "update"}};
    // Eight tools in three states give 24 files, such as Img_HomePage_1.jpg to Img_HomePage_3.jpg.
    for (const Tool &t : tools)
        for (int s = 1; s <= 3; ++s) {
            const QString cap = QString::fromUtf8(t.caption), g = QString::fromLatin1(t.glyph);
            art[QStringLiteral("%1_%2.jpg").arg(QLatin1String(t.name)).arg(s)] = [=] {
                return toolButton(cap, g, s);
            };
        }
    art["HomeBg.jpg"] = homeBackground;
    art["CountdownLeft.png"] = [] { return label(QStringLiteral("距离考试还有"), 150, 40, 24, kBlue); };
    art["CountdownRight.png"] = [] { return label(QStringLiteral("天"), 30, 40, 24, kBlue); };
    art["img_study_notes.png"] = [] {
        return homeTile(QStringLiteral("学习笔记"), QStringLiteral("温故知新 随时记录"),
                        QColor(0x43, 0xa0, 0x47), "bank");
    };
    art["Img_phone.png"] = [] {
        return homeTile(QStringLiteral("手机版"), QStringLiteral("碎片时间 随时刷题"),
                        QColor(0x8e, 0x24, 0xaa), "exam");
    };
    art["on_line_problem.png"] = [] {
        return homeTile(QStringLiteral("在线题库"), QStringLiteral("题库更新 在线练习"),
                        QColor(0x00, 0x89, 0x7b), "outline");
    };
    art["Image1.png"] = [] {
        return homeTile(QStringLiteral("数据备份"), QStringLiteral("收藏笔记 安全备份"),
                        QColor(0xf5, 0x7c, 0x00), "update");
    };
    art["Image12.png"] = [] {
        return homeTile(QStringLiteral("数据还原"), QStringLiteral("一键恢复 学习记录"),
                        QColor(0x6d, 0x4c, 0x41), "home");
    };
    art["Img_Mnks.png"] = [] { return pill(QStringLiteral("开始学习"), 160, 44, kAccent); };
    // The same picture under two names.
    art["Image14.png"] = [] { return pill(QStringLiteral("查看详情"), 96, 28, kSky); };
    art["Image15.png"] = [] { return pill(QStringLiteral("查看详情"), 96, 28, kSky); };
    art["ShopLine.png"] = [] {
        return label(QStringLiteral("官方网店：正版题库 在线购买 赠送手机版"), 420, 28, 16, kInk, false);
    };
    art["ServiceLine.png"] = [] {
        return label(QStringLiteral("客服热线：400-000-0000（工作日 9:00—17:30）在线客服"), 420, 28, 16, kInk,
                     false);
    };
    art["DateBg.png"] = [] { return gradientStrip(360, 200, Qt::white, kPale); };
    art["DateOk.png"] = [] { return captionButton(90, 32, QStringLiteral("确定"), 1); };
    art["DateCancel.png"] = [] {
        return captionButton(90, 32, QStringLiteral("取消"), 1, QColor(0x78, 0x90, 0x9c));
    };
    art["DataBakBg.png"] = [] { return dataFileBackground(QColor(0xf5, 0x7c, 0x00)); };
    art["DataHuiFBg.png"] = [] { return dataFileBackground(QColor(0x6d, 0x4c, 0x41)); };
    art["ExamLoginBg.jpg"] = examBackground;
    art["ExamLoginBox.png"] = examLoginBox;
    art["ExamCard.png"] = examCard;
    art["ExamRelogin.png"] = [] {
        return captionButton(140, 40, QStringLiteral("重新登录"), 1, QColor(0x78, 0x90, 0x9c));
    };
    art["ExamStart.png"] = [] { return captionButton(140, 40, QStringLiteral("开始考试"), 1, kAccent); };
    // The exam window's bottom bar.
    art["ExamPrev.png"] = [] { return captionButton(110, 38, QStringLiteral("上一题"), 1, kBlue); };
    art["ExamNext.png"] = [] { return captionButton(110, 38, QStringLiteral("下一题"), 1, kBlue); };
    art["ExamCalc.png"] = [] {
        return captionButton(110, 38, QStringLiteral("计算器"), 1, QColor(0x00, 0x89, 0x7b));
    };
    art["ExamHandIn.png"] = [] { return captionButton(110, 38, QStringLiteral("交卷"), 1, kAccent); };
    art["ExamMark.png"] = [] {
        return captionButton(110, 38, QStringLiteral("标记"), 1, QColor(0x8e, 0x24, 0xaa));
    };

    // Names after the folder (and after --scale N) select the pictures to draw. An empty list
    // means all of them.
    QStringList wanted;
    for (int i = first; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    int written = 0;
    // std::map iterates in name order, so files are written alphabetically. A failed save stops at
    // once with status 1 and leaves the files already written in place.
    for (const auto &[name, draw] : art) {
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        QImage img = draw();
        // JPEG has no alpha, so the picture is composited onto white in an RGB32 image with the
        // same size and pixel ratio, and transparent areas come out white.
        if (name.endsWith(".jpg")) {
            QImage flat(img.size(), QImage::Format_RGB32);
            flat.setDevicePixelRatio(img.devicePixelRatio());
            flat.fill(Qt::white);
            QPainter(&flat).drawImage(0, 0, img);
            img = flat;
        }
        // "name@2x.png" beside "name.png": Qt's naming for the drawing of a dense screen.
        const int dot = name.lastIndexOf('.');
        const QString path =
            out + '/' +
            (gScale == 1 ? name : name.left(dot) + QStringLiteral("@%1x").arg(gScale) + name.mid(dot));
        // A null format lets the suffix pick the format. JPEG is saved at quality 92, and -1 keeps
        // the default for the other formats.
        if (!img.save(path, nullptr, name.endsWith(".jpg") ? 92 : -1)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
            return 1;
        }
        ++written;
    }
    // Unknown names are checked only after every known requested picture is written, so a misspelt
    // name still exits with status 1 without stopping the others.
    for (const QString &w : wanted)
        if (!art.count(w)) {
            std::fprintf(stderr, "artgen: no picture named %s\n", qPrintable(w));
            return 1;
        }
    return written > 0 ? 0 : 1;
}
