#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace korvane::netfile {

// The notice NewTraining: which networks have been newly trained, one line each in List1.
class NewTrainingDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewTrainingDialog(const QStringList &lines, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    QPushButton *okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QListWidget *m_list = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace korvane::netfile
