/*
 * Moves one bar between three states: offer, writing and damage. Each picks the buttons to show
 * and ends in the private show(), which colours, fills and reveals the bar. An offer compares the
 * arriving date with the one last given to setShownNewest(), so that has to be set first. Reload
 * only emits reloadRequested(), after a yes when the offer carries a question; the loading is left
 * to whoever is connected.
 */
#include "app/reloadbar.h"

#include "netfile/fileoffer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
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
    m_details = new QPushButton(tr("Details..."), this);
    m_details->setObjectName(QStringLiteral("ReloadDetails"));
    m_dismiss = new QPushButton(tr("Not now"), this);
    m_dismiss->setObjectName(QStringLiteral("ReloadDismiss"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_reload);
    layout->addWidget(m_details);
    layout->addWidget(m_dismiss);
    // The click handlers read m_ask and m_showDetails at the moment of the click, so a replacement
    // set later takes effect. Closing the question without answering counts as no.
    m_ask = [this](const QString &question) {
        return QMessageBox::question(window(), tr("Go back to an older file?"), question) ==
               QMessageBox::Yes;
    };
    m_showDetails = [this](const QString &details) {
        QMessageBox::information(window(), tr("Why the network file cannot be used"), details);
    };
    connect(m_reload, &QPushButton::clicked, this, [this] {
        if (m_question.isEmpty() || m_ask(m_question))
            emit reloadRequested();
    });
    connect(m_details, &QPushButton::clicked, this, [this] { m_showDetails(m_why); });
    // Hiding forgets nothing: the next offer or report brings the bar back.
    connect(m_dismiss, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

// A bar already on screen keeps its wording; the new date counts from the next offer() on.
void ReloadBar::setShownNewest(const QDate &newest)
{
    m_shown = newest;
}

QString ReloadBar::damageText(const QString &why)
{
    return QStringLiteral("The network file was replaced, but the new file cannot be used: %1. "
                          "The data shown stay as they are.")
        .arg(netfile::unusableInWords(why));
}

void ReloadBar::show(const QString &text, const QString &background)
{
    // The bar's own light background: its text is the dark one that reads on it, whatever the
    // desktop's palette.
    setStyleSheet(QStringLiteral("#ReloadBar { background: %1; } #ReloadText { color: #202020; }")
                      .arg(background));
    m_text->setText(text);
    // Qualified because the two-argument show() hides the inherited one.
    QFrame::show();
}

void ReloadBar::offer(const QDate &newest)
{
    const netfile::FileOffer offer = netfile::fileOffer(m_shown, newest);
    // Replaced with each offer, so a question about an earlier file is not asked for this one.
    m_question = offer.question;
    m_reload->setText(offer.action);
    m_reload->show();
    m_details->hide();
    show(offer.text, offer.kind == netfile::OfferKind::Older ? QStringLiteral("#ffe0b3")
                                                             : QStringLiteral("#fff4c2"));
}

void ReloadBar::reportWriting()
{
    m_reload->hide();
    m_details->hide();
    show(tr("The network file is being written; it is read once the copy is complete."),
         QStringLiteral("#e8f0ff"));
}

void ReloadBar::reportDamage(const QString &why)
{
    // The full reason is kept for Details, while the bar itself shows the wording from
    // unusableInWords().
    m_why = why;
    m_reload->hide();
    m_details->show();
    show(damageText(why), QStringLiteral("#ffd9d9"));
}

QString ReloadBar::text() const
{
    return m_text->text();
}

} // namespace korvane::app
