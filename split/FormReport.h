#pragma once

#include "engine/SplitReport.h"

class TForm1;

// The split engine's report bound to the window: log lines go to Memo1, the
// bars to ProgressBar1 (file) and ProgressBar2 (piece), the status to
// StatusBar1, and the pump to the application.
class FormReport : public SplitReport {
public:
    explicit FormReport(TForm1& form) : form_(form) {}
    void log(const std::string& line) override;
    void setBarMax(Bar bar, int64_t max) override;
    void setBarPosition(Bar bar, int64_t position) override;
    void setStatus(const std::string& text) override;
    void pump() override;
    void pieceMade(const std::string& path) override;

private:
    TForm1& form_;
};
