#pragma once

#include <QDate>
#include <QFrame>

class QLabel;
class QPushButton;

namespace korvane::app {

// The bar along the top of the frame that offers a newer network file, or says why the file
// that replaced the open one cannot be used. Hidden until there is something to say.
class ReloadBar : public QFrame {
    Q_OBJECT
public:
    explicit ReloadBar(QWidget *parent = nullptr);

    // "A newer network file is here (data to 2026-12-14)." with the Reload button.
    void offer(const QDate &newest);
    // Why the new file cannot be used, without a Reload button: the data shown stay.
    void reportDamage(const QString &why);

    QString text() const;
    QPushButton *reloadButton() const { return m_reload; }

    static QString offerText(const QDate &newest);
    static QString damageText(const QString &why);

signals:
    void reloadRequested();

private:
    QLabel *m_text = nullptr;
    QPushButton *m_reload = nullptr;
    QPushButton *m_dismiss = nullptr;
};

} // namespace korvane::app
