#include "core/practice/answercard.h"

#include <algorithm>

namespace quelvo::practice {

AnswerCard::AnswerCard(int count, QObject *parent)
    : QObject(parent), states_(size_t(std::max(0, count)), Open) {}

AnswerCard::State AnswerCard::state(int number) const {
    return number >= 1 && number <= count() ? states_[size_t(number - 1)] : Open;
}

bool AnswerCard::mark(int number, bool right) {
    if (number < 1 || number > count())
        return false;
    states_[size_t(number - 1)] = right ? Right : Wrong;
    emit marked(number, states_[size_t(number - 1)]);
    return true;
}

int AnswerCard::done() const {
    return int(std::count_if(states_.begin(), states_.end(), [](State s) { return s != Open; }));
}

CardPlace cardButtonPlace(int i, int total) {
    // Base offset and row gap by the card's size; rows are (total + gap) apart, which keeps them
    // 35 to 50 pixels apart up to 110 questions.
    int a, b;
    if (total <= 20) {
        a = 96, b = 15;
    } else if (total <= 30) {
        a = 105, b = 5;
    } else if (total <= 50) {
        a = 110, b = 0;
    } else if (total <= 60) {
        a = 130, b = -20;
    } else if (total <= 70) {
        a = 140, b = -30;
    } else if (total <= 80) {
        a = 150, b = -40;
    } else if (total <= 90) {
        a = 170, b = -55;
    } else if (total <= 100) {
        a = 180, b = -60;
    } else if (total <= 110) {
        a = 180, b = -70;
    } else {
        a = 200, b = -90;
    }
    // Above 110 questions the same rule would spread rows total - 90 pixels apart (910 for a
    // chapter of 1,000), and squeeze them onto each other just above 110; such cards keep the
    // 40-pixel rows of the largest sizes instead.
    const int rowGap = total > 110 ? 40 : total + b;
    return {((i - 1) % 6) * 30 + 10, a + b + ((i - 1) / 6) * rowGap};
}

} // namespace quelvo::practice
