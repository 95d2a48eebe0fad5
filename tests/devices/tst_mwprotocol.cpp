/*
 * Checks the MW line protocol without a port. It covers the number text with the poll and verdict
 * messages built from it, and how MwReceiveBuffer picks answers out of read bytes. It also covers
 * MwPollList, which walks the polled terminals and matches an answer only to the current one. The
 * list keeps the last card for the verdict and counts misses, so that a silent terminal gets a
 * shorter answer wait.
 */
#include "mwprotocol.h"

#include <QtTest>

class TestMwProtocol : public QObject
{
    Q_OBJECT
private slots:
    void messages();
    void receive_data();
    void receive();
    void bufferKeepsItsLimit();
    void cardAnswerAndVerdict_data();
    void cardAnswerAndVerdict();
    void answerOfAnotherTerminal();
    void missCounters();
    void emptyList();
};

void TestMwProtocol::messages()
{
    QCOMPARE(mw::numberText(7), QStringLiteral("007"));
    QCOMPARE(mw::numberText(42), QStringLiteral("042"));
    // Numbers are padded to three digits, and longer ones are kept whole.
    QCOMPARE(mw::numberText(4242), QStringLiteral("4242"));
    QCOMPARE(mw::poll(mw::numberText(7)), QByteArray::fromHex("254341303037 2A2A0D"));
    // The message is %AP, the number text, the card text, Y or N, then **\r.
    QCOMPARE(mw::verdict("007", "000001f4", true), QByteArray("%AP007000001f4Y**\r"));
    QCOMPARE(mw::verdict("007", "000001f4", false), QByteArray("%AP007000001f4N**\r"));
}

void TestMwProtocol::receive_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("answers"); // numberText, F, card, one answer a line
    QTest::addColumn<QString>("left");
    // An answer is 17 characters: $CA, three digits, Y or N, eight hex digits and two stars.
    QTest::newRow("whole") << QList<QByteArray>{"$CA007Y000001f4**"} << QStringList{"007 Y 000001f4"} << "";
    QTest::newRow("split over two reads")
        << QList<QByteArray>{"$CA007Y0000", "01f4**"} << QStringList{"007 Y 000001f4"} << "";
    QTest::newRow("not complete yet") << QList<QByteArray>{"$CA007Y000001f4*"} << QStringList{} << "$CA007Y000001f4*";
    // Bytes before the $ are dropped, and the trailing $C stays as a possible start.
    QTest::newRow("garbage and noise around")
        << QList<QByteArray>{"xx\r\n07$CA042N00000000**$C"} << QStringList{"042 N 00000000"} << "$C";
    // When the first candidate does not end in two stars, the search moves on and takes the later
    // answer.
    QTest::newRow("17th not a star") << QList<QByteArray>{"$CA007Y000001f455$CA007N00000000**"}
                                     << QStringList{"007 N 00000000"} << "";
    QTest::newRow("two answers") << QList<QByteArray>{"$CA007N00000000**$CA042Y0000abcd**"}
                                 << QStringList{"007 N 00000000", "042 Y 0000abcd"} << "";
    // Upper-case hex digits other than A and C are not kept: terminals write lower case.
    QTest::newRow("upper-case card") << QList<QByteArray>{"$CA007Y000001F4**"} << QStringList{} << "$CA007Y0000014**";
}

void TestMwProtocol::receive()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, answers);
    QFETCH(QString, left);
    MwReceiveBuffer buffer;
    QStringList got;
    for (const QByteArray &read : reads) {
        buffer.append(read);
        // take returns nothing once no whole answer remains, so a single read can yield several
        // answers.
        while (const auto a = buffer.take())
            got << QStringLiteral("%1 %2 %3").arg(a->numberText, a->card ? "Y" : "N", a->kart);
    }
    QCOMPARE(got, answers);
    QCOMPARE(buffer.text(), left);
}

void TestMwProtocol::bufferKeepsItsLimit()
{
    MwReceiveBuffer buffer;
    // 10000 characters go in, and the buffer is cut down to Limit without yielding an answer.
    for (int i = 0; i < 1000; ++i)
        buffer.append("0123456789");
    QCOMPARE(buffer.text().size(), MwReceiveBuffer::Limit);
    QVERIFY(!buffer.take());
    // An answer after the flood is still taken.
    buffer.append("$CA007Y000001f4**");
    const auto a = buffer.take();
    QVERIFY(a);
    QCOMPARE(a->kart, QStringLiteral("000001f4"));
}

void TestMwProtocol::cardAnswerAndVerdict_data()
{
    QTest::addColumn<int>("gecisdurum");
    QTest::addColumn<QByteArray>("verdict");
    QTest::newRow("entry allowed") << 1 << QByteArray("%AP007000001f4Y**\r");
    QTest::newRow("entry refused") << 2 << QByteArray("%AP007000001f4N**\r");
    QTest::newRow("exit") << 3 << QByteArray("%AP007000001f4Y**\r");
    QTest::newRow("exit refused") << 4 << QByteArray("%AP007000001f4N**\r");
    QTest::newRow("no door") << 5 << QByteArray("%AP007000001f4N**\r");
}

void TestMwProtocol::cardAnswerAndVerdict()
{
    QFETCH(int, gecisdurum);
    QFETCH(QByteArray, verdict);
    MwPollList list;
    list.build({7, 42});
    QCOMPARE(list.current().numberText, QStringLiteral("007"));
    // The hex card 000001f4 is 500, given as the ten-digit decimal 0000000500.
    const auto o = list.answered({"007", true, "000001f4"});
    QCOMPARE(o.kind, MwPollList::Outcome::Card);
    QCOMPARE(o.cihazno, 7);
    QCOMPARE(o.kartno, QStringLiteral("0000000500"));
    // gecisdurum 1 and 3 give Y; 2, 4 and 5 give N.
    QCOMPARE(list.verdict(gecisdurum), verdict);
    // An answer leaves the position where it was.
    QCOMPARE(list.position(), 0); // the time-out moves the poll on
}

void TestMwProtocol::answerOfAnotherTerminal()
{
    MwPollList list;
    list.build({7, 42});
    // 042 answers while 007 is current, so the answer is ignored.
    QCOMPARE(list.answered({"042", true, "000001f4"}).kind, MwPollList::Outcome::Ignored);
    QCOMPARE(list.answered({"007", false, "00000000"}).kind, MwPollList::Outcome::NoCard);
    QVERIFY(list.lastCard().isEmpty());
    // Numbers of four digits are polled in full but never match an answer's three.
    list.build({1007});
    QCOMPARE(mw::poll(list.current().numberText), QByteArray("%CA1007**\r"));
    // The three-digit answer 100 does not match the polled 1007.
    QCOMPARE(list.answered({"100", true, "000001f4"}).kind, MwPollList::Outcome::Ignored);
}

void TestMwProtocol::missCounters()
{
    MwPollList list;
    list.build({7});
    QList<int> waits;
    QList<int> misses;
    // Waits are recorded before each time-out and miss counts after it.
    for (int i = 0; i < 46; ++i) {
        waits << list.answerMs();
        list.timedOut();
        misses << list.current().misses;
    }
    // Three misses put it aside at 50; 41 more bring it back to 700 ms.
    QCOMPARE(misses.mid(0, 4), (QList<int>{1, 2, 50, 49}));
    QCOMPARE(waits.mid(0, 4), (QList<int>{700, 700, 700, 50}));
    QCOMPARE(misses.at(42), 10);
    // From 10 the next time-out resets the count to 0, and the wait after it is 700 ms again.
    QCOMPARE(misses.at(43), 0);
    QCOMPARE(waits.at(43), 50);
    QCOMPARE(waits.at(44), 700);
    // A card brings an aside terminal back at once.
    for (int i = 0; i < 3; ++i)
        list.timedOut();
    QCOMPARE(list.answerMs(), 50);
    list.answered({"007", true, "000001f4"});
    QCOMPARE(list.answerMs(), 700);
}

void TestMwProtocol::emptyList()
{
    MwPollList list;
    list.build({});
    QVERIFY(list.isEmpty());
    // With no terminals there is no verdict, and neither timedOut nor an answer fails.
    QVERIFY(!list.verdict(1));
    list.timedOut();
    QCOMPARE(list.answered({"007", true, "000001f4"}).kind, MwPollList::Outcome::Ignored);
}

QTEST_GUILESS_MAIN(TestMwProtocol)
#include "tst_mwprotocol.moc"
