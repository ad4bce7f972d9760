// The view against its plain model, as the fuzz target memo_model drives it,
// for a fixed set of seeds: each seed makes the bytes of one sequence of what a
// user does, a load first (see memo_model_driver.h). MEMO_MODEL_SEEDS=FIRST-LAST
// chooses other seeds, so that the run in an X server adds sequences of its own.
#include <QtTest>

#include <cstdint>
#include <random>
#include <vector>

#include "memo_model_driver.h"

class MemoModelTest : public QObject {
    Q_OBJECT
private slots:
    void theViewDoesWhatTheModelDoes_data()
    {
        QTest::addColumn<unsigned>("seed");
        const QStringList range = qEnvironmentVariable("MEMO_MODEL_SEEDS", QStringLiteral("1-300")).split(u'-');
        QVERIFY2(range.size() == 2, "MEMO_MODEL_SEEDS is not FIRST-LAST");
        const unsigned first = range[0].toUInt();
        const unsigned last = range[1].toUInt();
        QVERIFY2(first > 0 && first <= last, "MEMO_MODEL_SEEDS is not FIRST-LAST");
        for (unsigned seed = first; seed <= last; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void theViewDoesWhatTheModelDoes()
    {
        QFETCH(unsigned, seed);
        std::mt19937 random(seed);
        std::vector<std::uint8_t> input(256 + random() % 768);
        for (std::uint8_t& byte : input)
            byte = static_cast<std::uint8_t>(random());
        const std::string difference = memo_model::runUserSequence(input.data(), input.size());
        QVERIFY2(difference.empty(), difference.c_str());
    }
};

QTEST_MAIN(MemoModelTest)
#include "memo_model_test.moc"
