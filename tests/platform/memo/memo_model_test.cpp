// The view against its plain model, as the fuzz target memo_model drives it,
// for a fixed set of seeds: each seed makes the bytes of one sequence of what a
// user does, a load first (see memo_model_driver.h).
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
        for (unsigned seed = 1; seed <= 300; ++seed)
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
