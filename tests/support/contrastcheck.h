#pragma once

// Checks that every text a window shows reads on what it is drawn on: labels, group titles,
// buttons, and the cells and headings of item views, each against the background it is drawn
// on (the nearest filled background up the parents, or a style sheet's colours). Painted charts
// are left to their own tests. Returns one line per text below the least contrast.

#include "core/widgets/contrast.h"
#include "core/widgets/fittedlabel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

namespace korvane::testsupport {

// A colour a widget's own style sheet gives it ("color: #800000", "background: #ffffe1"), or one
// of its sub-controls ("::title"); rules for sub-controls do not colour the widget itself.
inline std::optional<QColor> styleSheetColour(const QWidget *w, const QString &property,
                                              const QString &subControl = {})
{
    const QString sheet = w->styleSheet();
    const QRegularExpression rules(QStringLiteral("([^{}]*)\\{([^}]*)\\}"));
    const QRegularExpression declaration(QStringLiteral("(?:^|[;\\s])%1\\s*:\\s*([#a-zA-Z0-9]+)")
                                             .arg(QRegularExpression::escape(property)));
    const auto inBody = [&](const QString &body) -> std::optional<QColor> {
        const QRegularExpressionMatch m = declaration.match(body);
        return m.hasMatch() ? std::optional<QColor>(QColor(m.captured(1))) : std::nullopt;
    };
    if (!sheet.contains(QLatin1Char('{')))
        return subControl.isEmpty() ? inBody(sheet) : std::nullopt;
    for (auto it = rules.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch rule = it.next();
        const QString selector = rule.captured(1);
        const bool forSubControl = selector.contains(QStringLiteral("::"));
        if (subControl.isEmpty() ? !forSubControl
                                 : selector.contains(QStringLiteral("::") + subControl))
            if (const auto colour = inBody(rule.captured(2)))
                return colour;
    }
    return std::nullopt;
}

// What a widget's own area is painted with: its style sheet's background, or its palette's
// background role where it or a parent fills its background (a window always does).
inline QColor backgroundOf(const QWidget *w)
{
    if (const auto sheet = styleSheetColour(w, QStringLiteral("background")))
        return *sheet;
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p->autoFillBackground() || p->isWindow())
            return p->palette().color(p->backgroundRole());
    return w->palette().color(QPalette::Window);
}

inline QColor foregroundOf(const QWidget *w)
{
    if (const auto sheet = styleSheetColour(w, QStringLiteral("color")))
        return *sheet;
    return w->palette().color(w->foregroundRole());
}

// Pairs of text and background a window may keep below the least contrast (the design's own).
using ContrastExemption = std::function<bool(const QColor &text, const QColor &background)>;

inline thread_local ContrastExemption currentExemption;

inline QString contrastLine(const QString &what, const QColor &fg, const QColor &bg)
{
    const double ratio = core::contrastRatio(fg, bg);
    if (ratio >= core::readableContrast - 1e-9)
        return {};
    if (currentExemption && currentExemption(fg, bg))
        return {};
    return QStringLiteral("%1: %2 on %3 is %4:1")
        .arg(what, fg.name(), bg.name())
        .arg(ratio, 0, 'f', 2);
}

inline QString describe(const QWidget *w, const QString &text)
{
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                             : w->objectName();
    return name + QStringLiteral(" \"") + text.left(40) + QStringLiteral("\"");
}

inline void itemViewProblems(const QAbstractItemView *view, QStringList &problems)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const QPalette &pal = view->palette();
    const int rows = std::min(model->rowCount(), 200);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || !view->visualRect(index).intersects(view->viewport()->rect()))
                continue;
            const QVariant fgData = index.data(Qt::ForegroundRole);
            const QVariant bgData = index.data(Qt::BackgroundRole);
            const bool selected =
                view->selectionModel() && view->selectionModel()->isSelected(index);
            QColor fg =
                fgData.isValid() ? fgData.value<QBrush>().color() : pal.color(QPalette::Text);
            QColor bg =
                bgData.isValid() ? bgData.value<QBrush>().color() : pal.color(QPalette::Base);
            if (selected) {
                // The desktop's own highlight is its choice, not the window's.
                if (view->palette().color(QPalette::Highlight) ==
                    QGuiApplication::palette().color(QPalette::Highlight))
                    continue;
                fg = pal.color(QPalette::HighlightedText);
                bg = pal.color(QPalette::Highlight);
            }
            const QString line = contrastLine(
                describe(view, text) + QStringLiteral(" row %1 column %2").arg(r).arg(c), fg, bg);
            if (!line.isEmpty())
                problems.append(line);
        }
    }
}

// Every visible text of root and its children; exempt, when given, lets pairs pass.
inline QStringList contrastProblems(const QWidget *root, ContrastExemption exempt = {})
{
    currentExemption = std::move(exempt);
    QStringList problems;
    QList<const QWidget *> widgets{root};
    for (const QWidget *w : root->findChildren<const QWidget *>())
        widgets.append(w);
    for (const QWidget *w : widgets) {
        if (!w->isVisibleTo(root) && w != root)
            continue;
        QString line;
        if (const auto *fitted = qobject_cast<const core::FittedLabel *>(w)) {
            const QString text = fitted->fittedLines().join(QLatin1Char(' '));
            if (!text.trimmed().isEmpty())
                line = contrastLine(describe(w, text), foregroundOf(w), backgroundOf(w));
        } else if (const auto *label = qobject_cast<const QLabel *>(w)) {
            if (!label->text().trimmed().isEmpty())
                line = contrastLine(describe(w, label->text()), foregroundOf(w), backgroundOf(w));
        } else if (const auto *box = qobject_cast<const QGroupBox *>(w)) {
            if (!box->title().trimmed().isEmpty())
                line = contrastLine(
                    describe(w, box->title()),
                    styleSheetColour(w, QStringLiteral("color"), QStringLiteral("title"))
                        .value_or(foregroundOf(w)),
                    backgroundOf(w->parentWidget() ? w->parentWidget() : w));
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            if (!button->text().trimmed().isEmpty())
                line = contrastLine(describe(w, button->text()),
                                    button->palette().color(QPalette::ButtonText),
                                    button->palette().color(QPalette::Button));
        } else if (const auto *header = qobject_cast<const QHeaderView *>(w)) {
            for (int s = 0; s < header->count() && line.isEmpty(); ++s) {
                const QString text =
                    header->model()
                        ? header->model()->headerData(s, header->orientation()).toString()
                        : QString();
                if (!text.isEmpty())
                    line = contrastLine(describe(w, text),
                                        header->palette().color(QPalette::ButtonText),
                                        header->palette().color(QPalette::Button));
            }
        } else if (const auto *view = qobject_cast<const QAbstractItemView *>(w)) {
            itemViewProblems(view, problems);
        }
        if (!line.isEmpty())
            problems.append(line);
    }
    currentExemption = {};
    return problems;
}

} // namespace korvane::testsupport
