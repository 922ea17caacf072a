/*
 * Hands out fake print jobs from a default printer or from a scripted printer dialog. Each job
 * writes what it is told into a PrintRecord that it shares with FakePrinters::jobs, so a test can
 * read the orientation, document name, drawings and end flag after the job is destroyed. Page size
 * and resolution are taken from FakePrinters at the moment the job is made.
 */
#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/printer.h"

namespace vemaris::platform::fake {

// What one fake print job saw; kept by the FakePrinters after the job object is gone.
struct PrintRecord {
    std::string printer;
    Orientation orientation = Orientation::Portrait;
    std::string document;  // "" until begin()
    struct Draw {
        int width, height;
        Rect source, target, clip;
    };
    std::vector<Draw> draws;
    bool ended = false;
};

class FakePrintJob : public PrintJob {
public:
    FakePrintJob(std::shared_ptr<PrintRecord> rec, int dpi, int w, int h)
        : rec_(std::move(rec)), dpi_(dpi), w_(w), h_(h) {}
    std::string printerName() override { return rec_->printer; }
    void setOrientation(Orientation o) override { rec_->orientation = o; }
    int dpiX() override { return dpi_; }
    int dpiY() override { return dpi_; }
    // Width and height swap in landscape: with the defaults, the portrait area of 4800 x 6800
    // becomes 6800 x 4800.
    Rect printableArea() override {
        bool land = rec_->orientation == Orientation::Landscape;
        return {0, 0, land ? h_ : w_, land ? w_ : h_};
    }
    bool begin(const std::string& doc) override {
        rec_->document = doc;
        return true;
    }
    // Only the picture's size and the three rectangles are kept; no pixels are stored.
    void drawPicture(const Picture& p, const Rect& s, const Rect& t, const Rect& c) override {
        rec_->draws.push_back({p.width(), p.height(), s, t, c});
    }
    bool end() override {
        rec_->ended = true;
        return true;
    }

private:
    std::shared_ptr<PrintRecord> rec_;
    int dpi_, w_, h_;
};

class FakePrinters : public Printers {
public:
    std::optional<std::string> defaultName = std::string("PDF");  // nullopt: no default printer
    std::deque<std::optional<std::string>> dialogAnswers;          // printer chosen, nullopt = Cancel
    int dpi = 600, pageWidth = 4800, pageHeight = 6800;            // portrait printable area
    Orientation defaultOrientation = Orientation::Portrait;
    std::vector<std::shared_ptr<PrintRecord>> jobs;
    int dialogs = 0;

    std::unique_ptr<PrintJob> defaultPrinter() override {
        if (!defaultName) return nullptr;
        return make(*defaultName);
    }
    // Every dialog is counted, even one with an empty queue; both an empty queue and nullopt give
    // no job, as Cancel does.
    std::unique_ptr<PrintJob> choosePrinter() override {
        ++dialogs;
        if (dialogAnswers.empty()) return nullptr;
        auto a = dialogAnswers.front();
        dialogAnswers.pop_front();
        return a ? make(*a) : nullptr;
    }

private:
    // The record starts with defaultOrientation, so a test can preset a printer to landscape.
    std::unique_ptr<PrintJob> make(const std::string& name) {
        auto rec = std::make_shared<PrintRecord>();
        rec->printer = name;
        rec->orientation = defaultOrientation;
        jobs.push_back(rec);
        return std::make_unique<FakePrintJob>(rec, dpi, pageWidth, pageHeight);
    }
};

} // namespace vemaris::platform::fake
