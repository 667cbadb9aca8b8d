#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <initializer_list>
#include <variant>
#include <vector>

// Answers modal message boxes in widget tests. Create it before the call that opens the box;
// a GUI-thread timer finds each box that opens (the active modal widget, or any visible
// QMessageBox), records what it shows and answers it with the next answer in the list: a
// click on a standard button, or a key press such as Qt::Key_Escape. Boxes beyond the list
// are left open.
//
//     MessageBoxAnswerer answerer({QMessageBox::Yes});
//     const bool result = main_dlg.viewMessageBox("title", 1);
//     ASSERT_EQ(answerer.seen().size(), 1u);
class MessageBoxAnswerer final : public QObject
{
public:
    using Answer = std::variant<QMessageBox::StandardButton, Qt::Key>;

    struct Seen
    {
        QString title;
        QString text;
        QString informative_text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList button_texts;
        QWidget *parent = nullptr;
        bool button_missing = false; // the answer's button was absent; Escape was pressed
    };

    MessageBoxAnswerer(std::initializer_list<Answer> answers);
    ~MessageBoxAnswerer() override;

    const std::vector<Seen> &seen() const { return seen_boxes; }
    bool allAnswered() const { return seen_boxes.size() >= answers.size(); }

    // Runs the event loop until every answer was used or timeout_ms passed.
    bool waitAllAnswered(int timeout_ms = 5000);

private:
    void poll();

    std::vector<Answer> answers;
    std::vector<Seen> seen_boxes;
    QPointer<QMessageBox> last_box;
    QTimer timer;
};
