#pragma once

// moc cannot parse the standard library's concepts, which these pull in.
#ifndef Q_MOC_RUN
#include "instrument/board/signalboard.h"
#endif

#include <QDate>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QMdiArea;
class QPlainTextEdit;
class QSplitter;
class QTableView;

namespace korvane::instrument {

class SignalBoardModel;

// The Signal Board: one line per instrument, grouped by window, sortable by any column (the
// order is kept for the next board of the run), copied and exported as CSV. Double-click or
// Return on a line asks for that instrument's window.
class SignalBoardWindow : public QWidget {
    Q_OBJECT
public:
    // Where the exported CSV goes; "" to cancel. Tests replace it.
    using PathChooser = std::function<QString(QWidget *parent)>;
    // Shows why an export failed. Tests replace it.
    using MessagePresenter = std::function<void(const QString &text)>;

    // A maximised child of area over rows, lateness counted to today. comparedWith names an older
    // file compared with this one and changes says what changed; both "" without a comparison.
    static SignalBoardWindow *open(QMdiArea *area, std::vector<BoardRow> rows, const QDate &today,
                                   const QString &comparedWith = {}, const QString &changes = {});

    static QString title() { return QStringLiteral("Signal Board"); }

    QTableView *view() const { return m_view; }
    SignalBoardModel *model() const { return m_model; }
    QString caption() const;
    QString changes() const;

    // The selected cells as tab-separated lines (the current cell when none is selected).
    QString selectedText() const;
    void copySelection() const;
    // The rows in the order shown, as CSV.
    QString csv() const;
    // Asks for a path and writes csv() there, whole or not at all; false when cancelled or
    // failed (the failure is shown).
    bool exportCsv();

    void setPathChooser(PathChooser chooser) { m_choosePath = std::move(chooser); }
    // The folder the export's file dialog opens in: the network file's.
    void setFolder(const QString &folder);
    void setMessagePresenter(MessagePresenter presenter) { m_present = std::move(presenter); }

    // Forgets the sort kept for the run (tests).
    static void resetRememberedSort();

signals:
    void instrumentActivated(int id);

private:
    SignalBoardWindow(std::vector<BoardRow> rows, const QDate &today, const QString &comparedWith,
                      const QString &changes);
    void showMenu(const QPoint &pos);

    SignalBoardModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_caption = nullptr;
    QPlainTextEdit *m_changes = nullptr;
    QSplitter *m_split = nullptr;
    QString m_folder;
    PathChooser m_choosePath;
    MessagePresenter m_present;
};

} // namespace korvane::instrument
