/*
 * Checks the number and duration formatting helpers and the placeholder filler. Fixed-decimal
 * output rounds exact ties to even and never groups thousands, and shortest output is checked as
 * well. Duration strings clamp damaged inputs. Template filling formats only well-formed `.Nf`
 * specs on numbers. One test switches the C locale to a comma-decimal one under a LocaleGuard, so
 * the process locale is restored for later tests; each slot ending in _data supplies the rows that
 * the slot of the same name without the suffix fetches.
 */
#include "core/i18n.h"
#include "core/text_format.h"

#include <QTest>

#include <clocale>
#include <limits>
#include <string>

using namespace clavora;

namespace {

// Puts the process locale back as it was when the test leaves.
class LocaleGuard {
public:
    // The string is copied because the pointer setlocale returns may be overwritten by the next
    // setlocale call, which the test makes right after constructing the guard.
    LocaleGuard() : saved_(std::setlocale(LC_ALL, nullptr)) {}
    // Restoring in the destructor covers every way out of a test function, including QSKIP and a
    // failed QCOMPARE, both of which return early.
    ~LocaleGuard() { std::setlocale(LC_ALL, saved_.c_str()); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    std::string saved_;
};

} // namespace

class TestTextFormat : public QObject {
    Q_OBJECT
private slots:
    // The rows compare the exact binary value with the halfway point. 91.25, 0.125, 0.375, 0.5,
    // 1.5 and 2.5 are exact ties and go to the even digit, while 91.35 and 2.675 are stored
    // slightly below the written decimal and so round down.
    void fixed_rounds_ties_to_even_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("91.25 one decimal") << 91.25 << 1 << "91.2";
        QTest::newRow("91.35 binary just under") << 91.35 << 1 << "91.3";
        QTest::newRow("0.5 no decimals") << 0.5 << 0 << "0";
        QTest::newRow("1.5 no decimals") << 1.5 << 0 << "2";
        QTest::newRow("2.5 no decimals") << 2.5 << 0 << "2";
        QTest::newRow("100") << 100.0 << 1 << "100.0";
        QTest::newRow("0.125 two decimals") << 0.125 << 2 << "0.12";
        QTest::newRow("0.375 two decimals") << 0.375 << 2 << "0.38";
        QTest::newRow("2.675 binary just under") << 2.675 << 2 << "2.67";
        QTest::newRow("negative") << -3.25 << 1 << "-3.2";
        // 1234567.5 is an exact tie, so the even neighbour 1234568 is chosen, and no grouping
        // characters are inserted.
        QTest::newRow("no thousands separator") << 1234567.5 << 0 << "1234568";
        // Every digit of the exact binary value, none cut off.
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << 1
                                        << "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895586327668781715"
                                           "4045895351438246423432132688946418276846754670353751698604991057655128207624549009038932894407586850845"
                                           "5133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.0";
        // A negative decimal count is treated as zero, so the tie 7.5 rounds to the even 8.
        QTest::newRow("negative count means none") << 7.5 << -1 << "8";
    }
    void fixed_rounds_ties_to_even()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(format_fixed(value, decimals), expected);
    }

    // A French or German desktop makes printf write "91,2"; figures must not follow it.
    void figures_keep_a_decimal_point_under_a_comma_locale_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("French") << QByteArray("fr_FR.UTF-8");
        QTest::newRow("German") << QByteArray("de_DE.UTF-8");
    }
    void figures_keep_a_decimal_point_under_a_comma_locale()
    {
        QFETCH(QByteArray, locale);
        // The guard is built before the locale changes, so it saves the locale the test started
        // with.
        LocaleGuard guard;
        // setlocale returns null when the locale is not installed; the test then skips rather than
        // run its checks under the unchanged locale.
        if (!std::setlocale(LC_ALL, locale.constData()))
            QSKIP("this locale is not generated on this machine");
        // Proves the locale really is comma-decimal, so the checks below can fail.
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));

        QCOMPARE(format_fixed(91.25, 1), QStringLiteral("91.2"));
        // 1234.5 is an exact tie, so zero decimals give the even 1234, with no separator and no
        // comma.
        QCOMPARE(format_fixed(1234.5, 0), QStringLiteral("1234"));
        QCOMPARE(format_shortest(0.5), QStringLiteral("0.5"));
        // Template formatting goes through the same path: 2.5 with .0f rounds to the even 2, and
        // the unformatted 0.25 takes the shortest form, each written with a point.
        QCOMPARE(fill(QStringLiteral("{acc:.1f}% {avg:.0f} {ratio}"), {{"acc", 97.55}, {"avg", 2.5}, {"ratio", 0.25}}),
                 QStringLiteral("97.5% 2 0.25"));
    }

    void durations_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("long_form");
        QTest::addColumn<QString>("short_form");
        // The long form shows minutes and seconds below an hour, and hours and minutes from an
        // hour on. The short form drops the seconds once a minute is reached. Fractions are
        // truncated, so 59.99 stays 59s.
        QTest::newRow("zero") << 0.0 << "0s" << "0s";
        QTest::newRow("59.99") << 59.99 << "59s" << "59s";
        QTest::newRow("60") << 60.0 << "1m 0s" << "1m";
        QTest::newRow("125.7") << 125.7 << "2m 5s" << "2m";
        QTest::newRow("hour less a second") << 3599.0 << "59m 59s" << "59m";
        QTest::newRow("3600") << 3600.0 << "1h 0m" << "1h 0m";
        QTest::newRow("1h 2m 5s") << 3725.0 << "1h 2m" << "1h 2m";
        QTest::newRow("2h 3m 4s") << 7384.0 << "2h 3m" << "2h 3m";
        QTest::newRow("day less a second") << 86399.0 << "23h 59m" << "23h 59m";
        // Figures from a damaged file: nothing negative, nothing beyond the integers.
        QTest::newRow("negative") << -30.0 << "0s" << "0s";
        QTest::newRow("infinite") << qInf() << "0s" << "0s";
        QTest::newRow("minus infinite") << -qInf() << "0s" << "0s";
        QTest::newRow("not a number") << qQNaN() << "0s" << "0s";
        // The input is capped at 1e15 seconds: 1e15 / 3600 = 277777777777.78 hours, and the
        // leftover 0.78 h is 46.67 minutes, shown as 46m.
        QTest::newRow("1e300 stops at 1e15 seconds") << 1e300 << "277777777777h 46m" << "277777777777h 46m";
    }
    void durations()
    {
        QFETCH(double, seconds);
        QFETCH(QString, long_form);
        QFETCH(QString, short_form);
        QCOMPARE(format_duration(seconds), long_form);
        QCOMPARE(format_duration_short(seconds), short_form);
    }

    void fill_formats_numbers_as_asked_data()
    {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<QString>("expected");
        // Every row is filled with the same values, passed in fill_formats_numbers_as_asked: a
        // text name, an integer count, the doubles acc and avg, and the whole-valued double big.
        QTest::newRow("texts and whole numbers") << "{name} a {count} leçons" << "Ana a 3 leçons";
        QTest::newRow("one decimal, ties to even") << "{acc:.1f}%" << "91.2%";
        QTest::newRow("no decimals, ties to even") << "moy: {avg:.0f}" << "moy: 2";
        // An integer value still accepts a decimal format and gains the requested zeros.
        QTest::newRow("whole number with decimals") << "{count:.1f}" << "3.0";
        QTest::newRow("many decimals") << "{acc:.12f}" << "91.250000000000";
        // Without a format a double takes its shortest form, so the whole-valued 1234567.0 loses
        // its .0.
        QTest::newRow("number without format") << "{acc} {big}" << "91.25 1234567";
        QTest::newRow("same name twice, two formats") << "{acc:.0f}/{acc:.2f}" << "91/91.25";
        // Only a name present in the values is replaced; otherwise the whole placeholder, format
        // included, stays as written.
        QTest::newRow("unknown name keeps its format") << "{accuracy:.1f}%" << "{accuracy:.1f}%";
        QTest::newRow("format on a text") << "{name:.1f}" << "{name:.1f}";
        QTest::newRow("format without digits") << "{acc:.f}" << "{acc:.f}";
        // Only colon, point, digits, f counts as a number format. Alignment, a d conversion and a
        // width without a point all leave the placeholder untouched.
        QTest::newRow("format of another kind") << "{acc:>8} {acc:.1d} {acc:1f}" << "{acc:>8} {acc:.1d} {acc:1f}";
        QTest::newRow("empty format") << "{acc:}" << "{acc:}";
        QTest::newRow("unclosed") << "{acc:.1f" << "{acc:.1f";
    }
    void fill_formats_numbers_as_asked()
    {
        QFETCH(QString, tmpl);
        QFETCH(QString, expected);
        // The values mix strings, integers and doubles in one initializer, so fill decides per
        // value whether a format applies.
        QCOMPARE(fill(tmpl, {{"name", "Ana"}, {"count", 3}, {"acc", 91.25}, {"avg", 2.5}, {"big", 1234567.0}}),
                 expected);
    }

    void fill_replaces_named_placeholders_only()
    {
        QCOMPARE(fill(QStringLiteral("{count} leçons, {name}"), {{"count", "3"}, {"name", "Ana"}}),
                 QStringLiteral("3 leçons, Ana"));
        // An unknown name or an unclosed brace stays visible rather than eating text.
        QCOMPARE(fill(QStringLiteral("{x} {count"), {{"count", "3"}}), QStringLiteral("{x} {count"));
        // A value that looks like a placeholder is not filled again.
        QCOMPARE(fill(QStringLiteral("{a}{b}"), {{"a", "{b}"}, {"b", "2"}}), QStringLiteral("{b}2"));
    }
};

// Generates a main that runs every private slot without creating a GUI application.
QTEST_GUILESS_MAIN(TestTextFormat)
#include "test_text_format.moc"
