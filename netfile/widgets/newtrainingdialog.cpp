/*
 * Builds the window that lists newly trained networks, with its parts at fixed places given in
 * twips. The two text panels come first because fitting them yields growth, the extra height they
 * need; the rule, the list, the button and the window's height must all take up that same amount,
 * or they would overlap or be cut off. The widgets are children of the dialog, which deletes them.
 */
#include "netfile/widgets/newtrainingdialog.h"

#include "core/twips.h"
#include "core/widgets/layoutfont.h"
#include "core/widgets/screenpointer.h"
#include "netfile/notice.h"
#include "netfile/widgets/noticedialog.h"
#include "netfile/widgets/textpanel.h"

#include <QFrame>
#include <QListWidget>
#include <QPushButton>

namespace korvane::netfile {

namespace {
const QColor lightGrey(0xC0, 0xC0, 0xC0);
const QColor navy(0x00, 0x00, 0x80);
const QColor blue(0x00, 0x00, 0xFF);
const QColor red(0xFF, 0x00, 0x00);
} // namespace

NewTrainingDialog::NewTrainingDialog(const QStringList &lines, QWidget *parent) : QDialog(parent)
{
    using core::twipsRect;
    setObjectName(QStringLiteral("NewTraining"));
    setWindowTitle(QString::fromLatin1(texts::newTrainingCaption));
    setModal(true);
    // CustomizeWindowHint switches off the default title-bar buttons, leaving only the title. The
    // user closes the window with OK or the Escape key.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, lightGrey);
    setPalette(pal);

    auto *heading = new TextPanel(QString::fromLatin1(texts::systemMessage),
                                  twipsRect(2280, 120, 3495, 615), navy, 9.75, this);
    heading->setObjectName(QStringLiteral("SSPanel1"));
    auto *intro = new TextPanel(QString::fromLatin1(texts::newBasicTraining),
                                twipsRect(240, 840, 7575, 375), blue, 9.75, this);
    intro->setObjectName(QStringLiteral("SSPanel2"));
    // Both lines at one size; what lies below them moves down if one must grow.
    const int growth = core::fitStack({heading, intro});

    // A red rule, two pixels wide, from 960 to 7080 twips at 1440.
    auto *rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Line1"));
    // The rule straddles its designed position, one pixel above and one below. Its width is the
    // difference of two converted ends, so the right end lands exactly on the converted 7080.
    rule->setGeometry(core::twips(960), core::twips(1440) - 1 + growth,
                      core::twips(7080) - core::twips(960), 2);
    // A child widget does not fill its background by default; without this the red would not show.
    rule->setAutoFillBackground(true);
    QPalette rulePalette = rule->palette();
    rulePalette.setColor(QPalette::Window, red);
    rule->setPalette(rulePalette);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    // Translating moves the list without resizing it, so rows beyond its height are reached by
    // scrolling. It ends at 2460 twips and the button starts at 2640, a gap that stays because
    // both move by growth.
    m_list->setGeometry(twipsRect(1680, 1680, 4695, 780).translated(0, growth));
    m_list->setFont(core::layoutFont(QStringLiteral("MS Sans Serif"), 9.75));
    QPalette listPalette = m_list->palette();
    // Item views paint their background with the Base role, so the dialog's grey Window colour
    // does not reach the list by itself.
    listPalette.setColor(QPalette::Base, lightGrey);
    listPalette.setColor(QPalette::Text, navy);
    m_list->setPalette(listPalette);
    m_list->addItems(lines);

    m_ok = new QPushButton(QString::fromLatin1(texts::ok), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setGeometry(twipsRect(3600, 2640, 855, 375).translated(0, growth));
    m_ok->setFont(core::layoutFont(QStringLiteral("MS Sans Serif"), 8.25));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // The button ends at 3015 of 3330 twips; adding growth keeps that margin below it.
    resize(core::twipsSize(8040, 3330) + QSize(0, growth));
    core::ScreenPointer::setNormal();
}

void NewTrainingDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring waits until the window is shown, when its final size is set. It is repeated at each
    // show event, so a position the user chose is not kept.
    centreOnScreen(this);
}

} // namespace korvane::netfile
