/*
 * Tests the canvas DisplayList: Color::parse accepting only six or eight hex digits with an
 * optional #, and tag operations that raise, remove or add tags while all other items keep their
 * order.
 */
#include "core/canvas/display_list.h"

#include <QtTest>

using namespace clavora;

class TestDisplayList : public QObject {
    Q_OBJECT
private slots:
    void colour_parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<int>("alpha");
        // hex() is lower case with a #; alpha defaults to 255, and two more digits give it apart:
        // 80 hex is 128.
        QTest::newRow("with hash") << "#22c55e" << true << "#22c55e" << 255;
        QTest::newRow("without hash, upper case") << "FF6B6B" << true << "#ff6b6b" << 255;
        QTest::newRow("with alpha") << "#0f346080" << true << "#0f3460" << 128;
        QTest::newRow("short form refused") << "#fff" << false << "" << 0;
        QTest::newRow("not hexadecimal") << "#12345g" << false << "" << 0;
        // A sign inside the digits is refused as any other non-hex character.
        QTest::newRow("sign inside refused") << "#+12345" << false << "" << 0;
        QTest::newRow("empty") << "" << false << "" << 0;
    }
    void colour_parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::string utf8 = text.toStdString();
        const auto c = Color::parse(utf8);
        QCOMPARE(c.has_value(), valid);
        if (valid) {
            QFETCH(QString, hex);
            QFETCH(int, alpha);
            QCOMPARE(c->hex(), hex);
            QCOMPARE(int(c->a), alpha);
        }
    }

    void tags_remove_and_raise_keep_the_order_of_the_rest()
    {
        DisplayList list;
        list.rectangle({0, 0}, {10, 10}, rgb("#111111")).tags = {"bg"};
        list.line({{0, 0}, {5, 5}}, rgb("#222222")).tags = {"word", "w1"};
        list.oval({1, 1}, {4, 4}, rgb("#333333")).tags = {"effect"};
        list.text({2, 2}, "a", {}, rgb("#444444")).tags = {"word", "w2"};

        // raise_tag moves the tagged items to the end in their old relative order, so the line
        // tagged w1 lands at index 2, ahead of w2.
        list.raise_tag("word");
        QStringList order;
        for (const Item& item : list.items())
            order << item.tags.front();
        QCOMPARE(order, (QStringList{"bg", "effect", "word", "word"}));
        QCOMPARE(list.items()[2].tags.back(), QString("w1"));

        QCOMPARE(list.with_tag("word").size(), std::size_t(2));
        // Removing both word items leaves bg and effect, the oval now at index 1.
        list.remove_tag("word");
        QCOMPARE(list.size(), std::size_t(2));
        QVERIFY(list.with_tag("word").empty());
        QCOMPARE(list.items()[1].kind, ItemKind::Oval);
    }

    void append_adds_the_extra_tag()
    {
        DisplayList a, b;
        b.line({{0, 0}, {1, 1}}, rgb("#ffffff")).tags = {"spark"};
        // The first append adds fx beside the copied item's own tag; the second adds no tag.
        a.append(b, "fx");
        a.append(b);
        QCOMPARE(a.size(), std::size_t(2));
        QVERIFY(a.items()[0].has_tag("fx") && a.items()[0].has_tag("spark"));
        QVERIFY(!a.items()[1].has_tag("fx"));
    }
};

// No application object: nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestDisplayList)
#include "test_display_list.moc"
