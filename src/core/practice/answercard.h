#pragma once
#include <QObject>
#include <QString>
#include <algorithm>
#include <vector>

namespace quelvo::practice {

// The answer card of a practice window: one entry per question number 1…count, each not
// answered, right or wrong. Nothing of it is stored; it lives as long as its window.
class AnswerCard : public QObject {
    Q_OBJECT
public:
    enum State { Open, Right, Wrong };

    explicit AnswerCard(int count = 0, QObject *parent = nullptr);

    int count() const { return int(states_.size()); }
    // Starts over with `count` unanswered questions.
    void reset(int count) { states_.assign(size_t(std::max(0, count)), Open); }
    State state(int number) const;
    // Records the last answer to question `number`; false (and nothing changes) when the card
    // has no such number.
    bool mark(int number, bool right);
    int done() const;
    int open() const { return count() - done(); }

    // Counter texts: "已完成：3题", "未完成：17题".
    QString doneText() const { return QStringLiteral("已完成：%1题").arg(done()); }
    QString openText() const { return QStringLiteral("未完成：%1题").arg(open()); }

signals:
    void marked(int number, State state);

private:
    std::vector<State> states_;
};

// Position of card button `i` (1-based) of a card of `total` buttons inside the card's scroll
// area: six columns, 30 pixels apart from x = 10; rows start below the counters and legend.
struct CardPlace {
    int left;
    int top;
};
CardPlace cardButtonPlace(int i, int total);

} // namespace quelvo::practice
