#pragma once

#include <QString>
#include <QStringList>

namespace korvane::instrument {

// The query texts a window has sent, oldest first. Only the last `kept` stay: a window lives
// through thousands of selections.
class QueryHistory {
public:
    static constexpr qsizetype kept = 16;

    void add(const QString &text)
    {
        if (m_texts.size() >= kept)
            m_texts.removeFirst();
        m_texts.append(text);
    }
    const QStringList &texts() const { return m_texts; }

private:
    QStringList m_texts;
};

} // namespace korvane::instrument
