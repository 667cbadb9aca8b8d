#pragma once

#include <QSplitter>

// A splitter with a translucent blue, rounded handle. GUI thread only.
class Splitter : public QSplitter
{
    Q_OBJECT

public:
    explicit Splitter(QWidget *parent = nullptr);

    // Widths below 3 become 3; the handle's corner radius follows the width.
    void setHandleWidth(int width);
    int handleWidthPx() const { return handle_width; }

private:
    void applyHandleStyle();

    int handle_width;
};
