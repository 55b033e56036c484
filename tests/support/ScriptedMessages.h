// A message double for tests: records every box shown and answers questions from
// a queue (No when the queue is empty).
#pragma once

#include <deque>
#include <vector>

#include "shell/Messages.h"
#include "support/Printers.h"

namespace qs480::testing {

struct ShownMessage {
    enum class Kind { Error, Warning, Question } kind;
    QString text;
    bool operator==(const ShownMessage&) const = default;
};

class ScriptedMessages : public Messages {
public:
    void error(const QString& text) override { shown.push_back({ShownMessage::Kind::Error, text}); }
    void warning(const QString& text) override { shown.push_back({ShownMessage::Kind::Warning, text}); }
    bool confirm(const QString& text) override
    {
        shown.push_back({ShownMessage::Kind::Question, text});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    using Messages::confirm;
    using Messages::error;
    using Messages::warning;

    // Queues the answers to the next questions (true = Yes).
    void answer(std::initializer_list<bool> next) { answers.insert(answers.end(), next); }
    QStringList texts() const
    {
        QStringList all;
        for (const auto& m : shown)
            all << m.text;
        return all;
    }
    void clear() { shown.clear(); answers.clear(); }

    std::vector<ShownMessage> shown;
    std::deque<bool> answers;
};

} // namespace qs480::testing
