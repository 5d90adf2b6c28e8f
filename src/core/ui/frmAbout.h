#pragma once

#include <QDialog>

// The About window: the application title, its version and what it does.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);
};
