/*
 * Polls every 10 ms on the GUI thread for an open message box, records what it shows and answers
 * it with the next answer in the list. The timer stops once every answer is used.
 */
#include "MessageBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace {

QMessageBox *findOpenBox(const QMessageBox *skip)
{
    // The active modal widget is tried first, then any visible top-level message box. The box
    // answered last is skipped because it can still be visible while it closes, and answering it
    // again would use up an answer.
    auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (modal != nullptr && modal != skip && modal->isVisible()) {
        return modal;
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box != nullptr && box != skip && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

} // namespace

MessageBoxAnswerer::MessageBoxAnswerer(std::initializer_list<Answer> answer_list)
    : answers(answer_list)
{
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    timer.start();
}

MessageBoxAnswerer::~MessageBoxAnswerer() = default;

bool MessageBoxAnswerer::waitAllAnswered(int timeout_ms)
{
    return QTest::qWaitFor([this] { return allAnswered(); }, timeout_ms);
}

void MessageBoxAnswerer::poll()
{
    if (allAnswered()) {
        timer.stop();
        return;
    }
    QMessageBox *box = findOpenBox(last_box.data());
    if (box == nullptr) {
        return;
    }
    Seen seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.informative_text = box->informativeText();
    seen.icon = box->icon();
    for (QAbstractButton *button : box->buttons()) {
        seen.button_texts.append(button->text());
    }
    seen.parent = box->parentWidget();
    // Indexing is in range here: the allAnswered() check above guarantees fewer seen boxes than
    // answers.
    const Answer answer = answers[seen_boxes.size()];
    seen_boxes.push_back(seen);
    // Being a QPointer, last_box becomes null once that box is deleted, so it stops being skipped.
    last_box = box;

    if (const auto *button = std::get_if<QMessageBox::StandardButton>(&answer)) {
        if (QAbstractButton *target = box->button(*button)) {
            target->click();
            return;
        }
        // Never leave a test hanging on a box that lacks the expected button.
        seen_boxes.back().button_missing = true;
        // Escape closes the box, so the test goes on instead of blocking in its modal loop.
        QTest::keyClick(box, Qt::Key_Escape);
    } else {
        QTest::keyClick(box, std::get<Qt::Key>(answer));
    }
}
