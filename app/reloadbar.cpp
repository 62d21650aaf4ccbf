#include "app/reloadbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace korvane::app {

ReloadBar::ReloadBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ReloadBar"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setAutoFillBackground(true);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("ReloadText"));
    m_text->setWordWrap(true);
    m_reload = new QPushButton(tr("Reload"), this);
    m_reload->setObjectName(QStringLiteral("ReloadButton"));
    m_dismiss = new QPushButton(tr("Not now"), this);
    m_dismiss->setObjectName(QStringLiteral("ReloadDismiss"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_reload);
    layout->addWidget(m_dismiss);
    connect(m_reload, &QPushButton::clicked, this, &ReloadBar::reloadRequested);
    connect(m_dismiss, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

QString ReloadBar::offerText(const QDate &newest)
{
    return QStringLiteral("A newer network file is here (data to %1).")
        .arg(newest.isValid() ? newest.toString(Qt::ISODate) : QStringLiteral("no date"));
}

QString ReloadBar::damageText(const QString &why)
{
    return QStringLiteral("The network file was replaced, but the new file cannot be used: %1. "
                          "The data shown stay as they are.")
        .arg(why);
}

void ReloadBar::offer(const QDate &newest)
{
    setStyleSheet(QStringLiteral("#ReloadBar { background: #fff4c2; }"));
    m_text->setText(offerText(newest));
    m_reload->show();
    show();
}

void ReloadBar::reportDamage(const QString &why)
{
    setStyleSheet(QStringLiteral("#ReloadBar { background: #ffd9d9; }"));
    m_text->setText(damageText(why));
    m_reload->hide();
    show();
}

QString ReloadBar::text() const
{
    return m_text->text();
}

} // namespace korvane::app
