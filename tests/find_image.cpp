// find_image: where a picture occurs in a screenshot, for the screen tours that must find
// the program's windows by their pixels because the compositor places them.
//
//   find_image [--in X,Y,W,H] [--ignore X,Y,W,H]... [--tolerance N] [--max N] SCREEN TEMPLATE
//       Prints "X Y" for each place where TEMPLATE occurs in SCREEN, top to bottom, left
//       to right, at most N of them (default 20). With --in, only places where TEMPLATE
//       lies wholly inside that rectangle of SCREEN count. Exit status 0 if it occurs, 1
//       if not.
//   find_image --diff [--ignore X,Y,W,H]... [--tolerance N] SCREEN X Y TEMPLATE
//       Compares TEMPLATE with SCREEN at X,Y and prints "COUNT X Y W H": how many pixels
//       differ and their bounding box on SCREEN ("0 0 0 0 0" if none). Parts of TEMPLATE
//       outside SCREEN count as differing. Exit status 0 if none differ, 1 if some do.
//
// TEMPLATE is FILE or FILE:X,Y,W,H, a rectangle of FILE. Pixels match when no colour
// channel differs by more than the tolerance (default 0: exactly); alpha is ignored.
// Pixels of SCREEN inside an --ignore rectangle (something known to cover the picture
// there) match anything, but a place where all of TEMPLATE would be ignored is no match.
// Exit status 2 on bad arguments or an unreadable image.

#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

[[noreturn]] void usage(const char* why)
{
    std::fprintf(stderr,
                 "find_image: %s\n"
                 "usage: find_image [--in X,Y,W,H] [--tolerance N] [--max N] SCREEN TEMPLATE\n"
                 "       find_image --diff [--tolerance N] SCREEN X Y TEMPLATE\n",
                 why);
    std::exit(2);
}

std::optional<QRect> parseRect(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+),(\\d+),(\\d+),(\\d+)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                 m.captured(4).toInt());
}

int parseNumber(const QString& text, const char* what)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        usage(what);
    return value;
}

// The image as 32-bit pixels with alpha forced to opaque, so that a screenshot without
// alpha and a render with it compare by colour alone.
QImage load(const QString& source)
{
    static const QRegularExpression cropped(QStringLiteral("^(.*):(\\d+,\\d+,\\d+,\\d+)$"));
    QString file = source;
    std::optional<QRect> crop;
    if (const QRegularExpressionMatch m = cropped.match(source); m.hasMatch()) {
        file = m.captured(1);
        crop = parseRect(m.captured(2));
    }
    QImage image(file);
    if (image.isNull()) {
        std::fprintf(stderr, "find_image: cannot read %s\n", qPrintable(file));
        std::exit(2);
    }
    if (crop) {
        if (crop->isEmpty() || !image.rect().contains(*crop)) {
            std::fprintf(stderr, "find_image: %s is not inside %s (%dx%d)\n",
                         qPrintable(source.mid(file.size() + 1)), qPrintable(file), image.width(),
                         image.height());
            std::exit(2);
        }
        image = image.copy(*crop);
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] |= 0xff000000u;
    }
    return image;
}

const QRgb* row(const QImage& image, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

bool samePixel(QRgb a, QRgb b, int tolerance)
{
    if (a == b)
        return true;
    return tolerance > 0 && std::abs(qRed(a) - qRed(b)) <= tolerance
           && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A screenshot and what to compare it by.
struct Screen {
    QImage image;
    int tolerance = 0;
    std::vector<QRect> ignored;
    std::vector<bool> ignoredPixel; // row by row; empty when nothing is ignored

    void ignore(const std::vector<QRect>& rects)
    {
        ignored = rects;
        if (rects.empty())
            return;
        ignoredPixel.assign(static_cast<size_t>(image.width()) * image.height(), false);
        for (const QRect& r : rects) {
            const QRect on = r & image.rect();
            for (int y = on.top(); y <= on.bottom(); ++y) {
                for (int x = on.left(); x <= on.right(); ++x)
                    ignoredPixel[static_cast<size_t>(y) * image.width() + x] = true;
            }
        }
    }

    bool isIgnored(int x, int y) const
    {
        return !ignoredPixel.empty() && ignoredPixel[static_cast<size_t>(y) * image.width() + x];
    }

    // True if some pixel of `rect` is compared at all: a picture wholly under the ignored
    // rectangles would "match" anywhere there.
    bool seesAny(const QRect& rect) const
    {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (!isIgnored(x, y))
                    return true;
            }
        }
        return false;
    }

    // True if `length` pixels of the screen from x,y match `want`.
    bool matches(int x, int y, const QRgb* want, int length) const
    {
        const QRgb* have = row(image, y) + x;
        if (tolerance == 0 && ignoredPixel.empty())
            return std::equal(have, have + length, want);
        for (int i = 0; i < length; ++i) {
            if (!samePixel(have[i], want[i], tolerance) && !isIgnored(x + i, y))
                return false;
        }
        return true;
    }
};

// The template's rows in the order to try them: the busiest row first (most changes of
// colour along it), since a plain row matches all over a plain window and rules out little.
std::vector<int> rowOrder(const QImage& templ)
{
    std::vector<int> order(static_cast<size_t>(templ.height()));
    std::vector<int> changes(order.size());
    for (int y = 0; y < templ.height(); ++y) {
        order[static_cast<size_t>(y)] = y;
        const QRgb* r = row(templ, y);
        for (int x = 1; x < templ.width(); ++x)
            changes[static_cast<size_t>(y)] += r[x] != r[x - 1] ? 1 : 0;
    }
    const auto busiest = std::max_element(changes.begin(), changes.end()) - changes.begin();
    std::swap(order[0], order[static_cast<size_t>(busiest)]);
    return order;
}

int find(const Screen& screen, const QImage& templ, QRect area, int max)
{
    area &= screen.image.rect();
    const std::vector<int> order = rowOrder(templ);
    const int w = templ.width();
    int found = 0;
    for (int y = area.top(); y + templ.height() <= area.bottom() + 1; ++y) {
        for (int x = area.left(); x + w <= area.right() + 1; ++x) {
            const bool match = std::all_of(order.begin(), order.end(), [&](int ty) {
                return screen.matches(x, y + ty, row(templ, ty), w);
            });
            if (match && screen.seesAny(QRect(x, y, w, templ.height()))) {
                std::printf("%d %d\n", x, y);
                if (++found == max)
                    return found;
            }
        }
    }
    return found;
}

int diff(const Screen& screen, QPoint at, const QImage& templ)
{
    int count = 0;
    QRect box;
    for (int ty = 0; ty < templ.height(); ++ty) {
        for (int tx = 0; tx < templ.width(); ++tx) {
            const QPoint p = at + QPoint(tx, ty);
            if (screen.image.rect().contains(p)
                && (screen.isIgnored(p.x(), p.y())
                    || samePixel(row(screen.image, p.y())[p.x()], row(templ, ty)[tx],
                                 screen.tolerance))) {
                continue;
            }
            ++count;
            box |= QRect(p, QSize(1, 1));
        }
    }
    std::printf("%d %d %d %d %d\n", count, box.x(), box.y(), box.width(), box.height());
    return count;
}

} // namespace

int main(int argc, char* argv[])
{
    // PNG support is built into QtGui: no application object, no window system needed.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    bool diffMode = false;
    int tolerance = 0;
    int max = 20;
    std::optional<QRect> area;
    std::vector<QRect> ignored;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == u"--diff") {
            diffMode = true;
            continue;
        }
        if (args.isEmpty())
            usage("an option lacks its value");
        const QString value = args.takeFirst();
        if (option == u"--tolerance") {
            tolerance = parseNumber(value, "--tolerance takes a number");
        } else if (option == u"--max") {
            max = parseNumber(value, "--max takes a number");
        } else if (option == u"--in" || option == u"--ignore") {
            const std::optional<QRect> rect = parseRect(value);
            if (!rect)
                usage("--in and --ignore take X,Y,W,H");
            if (option == u"--in")
                area = rect;
            else
                ignored.push_back(*rect);
        } else {
            usage("unknown option");
        }
    }

    if (args.size() != (diffMode ? 4 : 2))
        usage(diffMode ? "--diff takes SCREEN X Y TEMPLATE" : "takes SCREEN and TEMPLATE");
    if (max < 1)
        usage("--max must be at least 1");
    Screen screen{load(args[0]), tolerance, {}, {}};
    screen.ignore(ignored);
    if (diffMode) {
        const QPoint at(parseNumber(args[1], "X must be a number"),
                        parseNumber(args[2], "Y must be a number"));
        return diff(screen, at, load(args[3])) == 0 ? 0 : 1;
    }
    return find(screen, load(args[1]), area.value_or(screen.image.rect()), max) > 0 ? 0 : 1;
}
