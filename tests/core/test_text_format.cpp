#include "core/i18n.h"
#include "core/text_format.h"

#include <QTest>

#include <clocale>

using namespace clavora;

class TestTextFormat : public QObject {
    Q_OBJECT
private slots:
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
    }
    void fixed_rounds_ties_to_even()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(format_fixed(value, decimals), expected);
    }

    void fixed_ignores_a_comma_decimal_locale()
    {
        // A French or German desktop: Qt's application object takes the number locale from it.
        const char* comma_locale = nullptr;
        for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "de_DE.UTF-8", "de_DE.utf8"})
            if ((comma_locale = std::setlocale(LC_NUMERIC, name)))
                break;
        if (!comma_locale)
            QSKIP("no comma-decimal locale is installed");
        const QString shown = format_fixed(91.25, 1);
        std::setlocale(LC_NUMERIC, "C");
        QCOMPARE(shown, QStringLiteral("91.2"));
    }

    void durations_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("long_form");
        QTest::addColumn<QString>("short_form");
        QTest::newRow("zero") << 0.0 << "0s" << "0s";
        QTest::newRow("59.99") << 59.99 << "59s" << "59s";
        QTest::newRow("60") << 60.0 << "1m 0s" << "1m";
        QTest::newRow("125.7") << 125.7 << "2m 5s" << "2m";
        QTest::newRow("hour less a second") << 3599.0 << "59m 59s" << "59m";
        QTest::newRow("3600") << 3600.0 << "1h 0m" << "1h 0m";
        QTest::newRow("1h 2m 5s") << 3725.0 << "1h 2m" << "1h 2m";
        QTest::newRow("2h 3m 4s") << 7384.0 << "2h 3m" << "2h 3m";
        QTest::newRow("day less a second") << 86399.0 << "23h 59m" << "23h 59m";
    }
    void durations()
    {
        QFETCH(double, seconds);
        QFETCH(QString, long_form);
        QFETCH(QString, short_form);
        QCOMPARE(format_duration(seconds), long_form);
        QCOMPARE(format_duration_short(seconds), short_form);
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

QTEST_GUILESS_MAIN(TestTextFormat)
#include "test_text_format.moc"
