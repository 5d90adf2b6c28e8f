#pragma once

#include <QDialog>

// The About window: the application title, its version and what it does.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWindow(QWidget *parent = nullptr);
};
