/*
 * Draws the launcher's module tiles. BuildPolicyImages walks the right manager's policies and
 * paints a tile for each policy that is a menu item or granted by default, storing the tile's list
 * position in the policy's ImageIndex; every other policy gets -1. A tile is a rounded gradient
 * square in the area's colour from AreaColour, with the initials that Initials takes from the
 * caption. DatabasePicture paints a separate stacked-disc picture.
 */
#include "shell/launcher/PolicyImages.h"

#include "data/rights/Policy.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace kv {

namespace {

QColor AreaColour(int area)
{
    // Calm, distinct tones per area; repeats after the table.
    static const QColor colours[] = {QColor(0x4a, 0x6f, 0x9c), QColor(0x3f, 0x8a, 0x6b), QColor(0xb0, 0x6a, 0x2c),
                                     QColor(0x7a, 0x5a, 0x9e), QColor(0x9c, 0x45, 0x4a), QColor(0x2f, 0x80, 0x8f),
                                     QColor(0x6b, 0x7a, 0x35), QColor(0x8a, 0x6a, 0x4f), QColor(0x55, 0x5f, 0x6d)};
    const int n = int(std::size(colours));
    // The double modulo keeps negative areas in range: with 9 colours, area -1 gives ((-1 % 9) +
    // 9) % 9 = 8, and area 10 gives 1.
    return colours[((area % n) + n) % n];
}

// Two letters that name the module: the initials of the caption without its area prefix ("VK: ").
QString Initials(QString caption)
{
    const int colon = caption.indexOf(QLatin1Char(':'));
    // Only a colon among the first five characters marks an area prefix, so "VK: Kunden" loses
    // "VK:" but a later colon stays in the text.
    if (colon >= 0 && colon < 5)
        caption = caption.mid(colon + 1);
    const QStringList words = caption.split(QRegularExpression(QStringLiteral("[\\s\\-/]+")), Qt::SkipEmptyParts);
    QString initials;
    for (const QString& w : words) {
        if (w.at(0).isLetterOrNumber())
            initials += w.at(0);
        if (initials.size() == 2)
            break;
    }
    // For a single word the loop yields one letter, so the word's first two characters are used
    // instead ("Kunden" gives "Ku"). An empty caption stays empty.
    if (initials.size() < 2 && !words.isEmpty())
        initials = words.first().left(2);
    return initials.left(1).toUpper() + initials.mid(1).toLower();
}

QPixmap Tile(const QColor& colour, const QString& text, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1, 1, size - 2, size - 2);
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, colour.lighter(125));
    gradient.setColorAt(1, colour.darker(110));
    QPainterPath path;
    path.addRoundedRect(r, size / 6.0, size / 6.0);
    p.fillPath(path, gradient);
    p.setPen(QPen(colour.darker(140), 1));
    p.drawPath(path);
    QFont font = p.font();
    font.setBold(true);
    // The text is two fifths of the tile and never under 8 pixels; size 32 gives 12.
    font.setPixelSize(std::max(8, size * 2 / 5));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
    return pixmap;
}

} // namespace

QList<QPixmap> BuildPolicyImages(rights::TOBK_RightManager& rights, int size)
{
    QList<QPixmap> images;
    for (int i = 0; i < rights.Policies.Count(); ++i) {
        rights::TPolicy& policy = rights.Policies[i];
        if (!policy.IsMenuItem && !policy.DefaultGrant) {
            policy.ImageIndex = -1;
            continue;
        }
        // The index is taken before the append, so it equals the tile's position in the returned
        // list.
        policy.ImageIndex = int(images.size());
        images << Tile(AreaColour(policy.IndexBereich), Initials(policy.Caption), size);
    }
    return images;
}

QPixmap DatabasePicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour(0x4a, 0x6f, 0x9c);
    const qreal w = size * 0.7, x = (size - w) / 2, h = size * 0.18;
    // The discs are drawn from the lowest up, so each higher disc paints over the one below it.
    for (int disc = 2; disc >= 0; --disc) {
        const qreal y = size * 0.18 + disc * size * 0.22;
        QPainterPath body;
        body.addRect(QRectF(x, y + h / 2, w, size * 0.22));
        p.fillPath(body, colour.darker(100 + disc * 10));
        p.setBrush(colour.lighter(130));
        p.setPen(QPen(colour.darker(140), 1));
        p.drawEllipse(QRectF(x, y, w, h));
    }
    // This ellipse is centred on the lowest body's bottom edge and rounds off the stack.
    p.setBrush(colour.darker(115));
    p.drawEllipse(QRectF(x, size * 0.18 + 3 * size * 0.22, w, h));
    return pixmap;
}

} // namespace kv
