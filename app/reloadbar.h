#pragma once

#include <QDate>
#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;

namespace korvane::app {

// The bar along the top of the frame that offers a network file that replaced the one shown,
// says that one is still being written, or why it cannot be used. Hidden until there is
// something to say.
class ReloadBar : public QFrame {
    Q_OBJECT
public:
    // Asks a yes/no question; true for yes.
    using Asker = std::function<bool(const QString &question)>;
    // Shows the reader's full reason behind a file that cannot be used.
    using DetailsPresenter = std::function<void(const QString &details)>;

    explicit ReloadBar(QWidget *parent = nullptr);

    // The newest day of the data shown, against which an arriving file is told newer or older.
    void setShownNewest(const QDate &newest);
    // "A newer network file is here (data to 2026-12-14)." with Reload; an older file with
    // "Go Back...", which asks first; the same newest day as "The network file changed ...".
    void offer(const QDate &newest);
    // The file is still being written: nothing to take yet.
    void reportWriting();
    // Why the new file cannot be used, in words, with Details; the data shown stay.
    void reportDamage(const QString &why);

    QString text() const;
    QPushButton *reloadButton() const { return m_reload; }
    QPushButton *detailsButton() const { return m_details; }
    void setAsker(Asker ask) { m_ask = std::move(ask); }
    void setDetailsPresenter(DetailsPresenter show) { m_showDetails = std::move(show); }

    static QString damageText(const QString &why);

signals:
    void reloadRequested();

private:
    void show(const QString &text, const QString &background);

    QLabel *m_text = nullptr;
    QPushButton *m_reload = nullptr;
    QPushButton *m_details = nullptr;
    QPushButton *m_dismiss = nullptr;
    QDate m_shown;
    QString m_question; // asked before Reload; "" when nothing needs asking
    QString m_why;      // the full reason behind Details
    Asker m_ask;
    DetailsPresenter m_showDetails;
};

} // namespace korvane::app
