#pragma once

#include <QMainWindow>

class ApplWindow : public QMainWindow
{
    Q_OBJECT
public:
    ApplWindow();
    ~ApplWindow() override;
};
