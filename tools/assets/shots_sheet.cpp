/*
 * Tiles a run's screenshots into one PNG. writeShotsSheet first collects and sorts the files whose
 * names shotTitle accepts, and returns early with an error when the folder cannot be opened or
 * holds no shots. The sheet's size follows from the count, so nothing is drawn until the list is
 * complete. A shot that does not load still takes its tile and its title, so the others keep their
 * places.
 */
#include "tools/assets/shots_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tools/assets/sheet_draw.h"

namespace packcheck {
namespace {

constexpr int kColumns = 5;
constexpr double kTileW = 256, kTileH = 192, kTitleH = 22, kGap = 12, kHeader = 40;

// "012-DrinkView.png" -> "12 DrinkView"; anything else is not a shot.
bool shotTitle(const std::string& file, std::string& title) {
    // Nine is the shortest possible name: three digits, the dash, one character and ".png". The
    // check also makes file[3] and the digit loop valid.
    if (file.size() < 9 || file.compare(file.size() - 4, 4, ".png") != 0 || file[3] != '-') return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isdigit(static_cast<unsigned char>(file[static_cast<size_t>(i)]))) return false;
    // Going through stoi drops the leading zeros. The 8 is the four characters before the name
    // plus the four of the extension.
    title = std::to_string(std::stoi(file.substr(0, 3))) + "  " + file.substr(4, file.size() - 8);
    return true;
}

}  // namespace

ShotsSheetResult writeShotsSheet(const std::string& dir, const std::string& out) {
    ShotsSheetResult result;
    std::vector<std::pair<std::string, std::string>> shots;  // file, title
    std::error_code ec;
    // When the folder cannot be opened, ec is set and the loop has no rounds; the error is
    // reported below.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string title;
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && shotTitle(name, title)) shots.emplace_back(entry.path().string(), title);
    }
    if (ec) {
        result.error = "cannot read " + dir + ": " + ec.message();
        return result;
    }
    if (shots.empty()) {
        result.error = "no screenshots (NNN-Name.png) in " + dir;
        return result;
    }
    // The paths share one folder and the numbers have a fixed width of three digits, so text order
    // is number order: 009 comes before 010.
    std::sort(shots.begin(), shots.end());

    const int rows = (static_cast<int>(shots.size()) + kColumns - 1) / kColumns;
    const int width = static_cast<int>(kGap + kColumns * (kTileW + kGap));
    // Twelve shots need 3 rows, which gives 40 + 3 * (192 + 22 + 12) + 12 = 730 pixels.
    const int height = static_cast<int>(kHeader + rows * (kTileH + kTitleH + kGap) + kGap);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.92);
    cairo_paint(cr);
    sheetdraw::label(cr, "Every screen of the run, in the order shown (" + std::to_string(shots.size()) + ")", kGap, 26,
                     width - 2 * kGap, 18, true);

    for (size_t i = 0; i < shots.size(); ++i) {
        const double x = kGap + static_cast<double>(i % kColumns) * (kTileW + kGap);
        const double y = kHeader + static_cast<double>(i / kColumns) * (kTileH + kTitleH + kGap);
        cairo_surface_t* shot = cairo_image_surface_create_from_png(shots[i].first.c_str());
        // A failed load returns an error surface and not null, so the status tells the cases apart
        // and the destroy below is valid for both.
        if (cairo_surface_status(shot) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(shot) > 0) {
            // The two axes scale separately, so a shot fills its tile even when its proportions
            // differ.
            const double sx = kTileW / cairo_image_surface_get_width(shot);
            const double sy = kTileH / cairo_image_surface_get_height(shot);
            cairo_save(cr);
            cairo_rectangle(cr, x, y, kTileW, kTileH);
            cairo_clip(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, sx, sy);
            cairo_set_source_surface(cr, shot, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
        } else {
            sheetdraw::cross(cr, x, y, kTileW, kTileH);
        }
        cairo_surface_destroy(shot);
        sheetdraw::frame(cr, x, y, kTileW, kTileH);
        sheetdraw::label(cr, shots[i].second, x + 2, y + kTileH + 16, kTileW - 4, 13, true);
        result.tiles.push_back(shots[i].second);
    }
    cairo_destroy(cr);
    std::string error;
    // The tiles are filled by now even when writing fails, so a caller has to look at error to
    // know the outcome.
    if (!sheetdraw::writePng(sheet, out, error)) result.error = error;
    cairo_surface_destroy(sheet);
    sheetdraw::releaseFontCaches();
    return result;
}

}  // namespace packcheck
