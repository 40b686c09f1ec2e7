// Every symbol the interface shows is drawn from a font that the set-up installs, and the colour
// emoji stay in colour even when monochrome symbol fonts are installed beside them.
#include "fake_clock.h"
#include "fake_prompts.h"
#include "temp_home.h"
#include "ui/common/symbol_fonts.h"
#include "ui/window/clavora_app.h"

#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextLayout>

#include <map>
#include <set>

using namespace clavora;
using namespace clavora::test;

namespace {

const QString SOURCE_DIR = QStringLiteral(CLAVORA_SOURCE_DIR);

// Symbols, punctuation and other signs written anywhere in the program's sources: icons of
// buttons and the sidebar, grades, key caps of the keyboard layouts, bullets of templates.
std::set<char32_t> symbols_in_sources()
{
    std::set<char32_t> found;
    QDirIterator it(SOURCE_DIR + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const char32_t c : QString::fromUtf8(file.readAll()).toUcs4()) {
            if (c < 0x80 || QChar::isLetter(c) || QChar::isMark(c) || QChar::isSpace(c))
                continue;
            // A variation selector only asks for a presentation; it has no glyph of its own.
            if ((c >= 0xfe00 && c <= 0xfe0f) || c == 0x200d)
                continue;
            found.insert(c);
        }
    }
    return found;
}

struct Drawn {
    QString family;
    bool has_glyph = false;
};

// The font that really draws `c` in `font`, as the text layout picks it.
Drawn drawn(const QFont& font, char32_t c)
{
    QTextLayout layout(QString::fromUcs4(&c, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Drawn out;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        out.family = run.rawFont().familyName();
        out.has_glyph = !run.glyphIndexes().isEmpty() && !run.glyphIndexes().contains(0);
    }
    return out;
}

QString hex(char32_t c)
{
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The packages the set-up script installs (its PACKAGES list).
QStringList setup_packages()
{
    QFile file(SOURCE_DIR + QStringLiteral("/scripts/setup.sh"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("PACKAGES=\\(([^)]*)\\)")).match(text);
    return m.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The Debian packages whose files provide `family`, through fontconfig and dpkg.
QStringList packages_of_family(const QString& family)
{
    QStringList packages;
    const QStringList files = run(QStringLiteral("fc-list"), {QStringLiteral(":family=") + family, QStringLiteral("file")})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString file : files) {
        file = file.trimmed();
        if (file.endsWith(QLatin1Char(':')))
            file.chop(1);
        const QString owner = run(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), file});
        packages << owner.section(QLatin1Char(':'), 0, 0).trimmed();
    }
    return packages;
}

} // namespace

class TestSymbolGlyphs : public QObject {
    Q_OBJECT
private:
    TempHome _home;
    FakePrompts _prompts;
    FakeClock _clock;
    std::unique_ptr<ClavoraApp> _app;
    std::set<char32_t> _symbols;

    // The interface family, and the toolkit's default one that the sidebar's icons use.
    QList<QFont> _interface_fonts() const
    {
        return {QFont(_app->current_font, 12), QFont(QGuiApplication::font().family(), 12)};
    }

private slots:
    void initTestCase()
    {
        _app = std::make_unique<ClavoraApp>(&_prompts, &_clock);
        _symbols = symbols_in_sources();
        // The sources are where they were compiled from, and they do hold the icons.
        for (const char32_t c : {U'⛶', U'📚', U'✅', U'⌨', U'🌧'})
            QVERIFY2(_symbols.count(c), qPrintable(hex(c)));
    }

    void every_symbol_has_a_glyph_from_an_installed_font()
    {
        QStringList missing;
        std::map<QString, QString> families;  // family -> first symbol drawn in it
        for (const QFont& font : _interface_fonts()) {
            for (const char32_t c : _symbols) {
                const Drawn d = drawn(font, c);
                if (!d.has_glyph)
                    missing << QStringLiteral("%1 %2 in %3").arg(QString::fromUcs4(&c, 1), hex(c), font.family());
                else
                    families.emplace(d.family, QString::fromUcs4(&c, 1));
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no glyph for: ") + missing.join(QStringLiteral(", "))));

        if (QStandardPaths::findExecutable(QStringLiteral("fc-list")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("dpkg-query")).isEmpty())
            QSKIP("fontconfig or dpkg is missing: which package provides a font cannot be told");
        const QStringList wanted = setup_packages();
        QVERIFY(wanted.contains(QStringLiteral("fonts-noto-color-emoji")));
        for (const auto& [family, example] : families) {
            const QStringList owners = packages_of_family(family);
            bool from_setup = false;
            for (const QString& owner : owners)
                from_setup = from_setup || wanted.contains(owner);
            QVERIFY2(from_setup, qPrintable(QStringLiteral("%1 is drawn in %2, from %3, which the set-up does not install")
                                                .arg(example, family, owners.join(QStringLiteral(", ")))));
        }
    }

    void emoji_stay_in_colour_and_text_symbols_keep_the_label_colour()
    {
        const QRawFont text_font = QRawFont::fromFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        const QRawFont colour_font = QRawFont::fromFont(QFont(QString::fromLatin1(COLOUR_EMOJI_FAMILY), 12));
        QVERIFY2(colour_font.familyName() == QLatin1String(COLOUR_EMOJI_FAMILY), "the colour emoji font is not installed");
        QStringList wrong;
        int emoji = 0;
        for (const QFont& font : _interface_fonts()) {
            for (const char32_t c : _symbols) {
                const QString family = drawn(font, c).family;
                if (text_font.supportsCharacter(c)) {
                    // ⌨ ⚡ ▶ ↺ are drawn in the label's own colour, not as colour pictures.
                    if (family == QLatin1String(COLOUR_EMOJI_FAMILY))
                        wrong << QStringLiteral("%1 in colour").arg(QString::fromUcs4(&c, 1));
                } else if (colour_font.supportsCharacter(c)) {
                    ++emoji;
                    if (family != QLatin1String(COLOUR_EMOJI_FAMILY))
                        wrong << QStringLiteral("%1 in %2").arg(QString::fromUcs4(&c, 1), family);
                }
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
        QVERIFY(emoji >= 10);
        // The full-screen glyph is no emoji: it comes from the symbol font.
        for (const QFont& font : _interface_fonts())
            QCOMPARE(drawn(font, U'⛶').family, QStringLiteral("Noto Sans Symbols"));
    }
};

QTEST_MAIN(TestSymbolGlyphs)
#include "test_symbol_glyphs.moc"
