#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Barcode labels: a Code 128 symbol of the code under two lines of text (the name, then the
// weight and the code), written as a PNG file. No instance state.
class BarcodeManager {
public:
    // Options of the symbol, as the label stock is made for.
    static constexpr double MODULE_WIDTH_MM = 0.15;
    static constexpr double MODULE_HEIGHT_MM = 4.0;
    static constexpr double QUIET_ZONE_MM = 1.5;
    static constexpr int DPI = 300;

    // Renders the label and writes it whole to output_path (the temporary folder's
    // "velmora_barcode.png" when empty). Returns the path written, or empty after printing
    // "Barkod hatası: {e}" (a code Code 128 cannot encode, an unwritable path, ...).
    // `rendered`, when given, receives the very image written, so that a caller can print it
    // without reading back a file that another program may have replaced meanwhile.
    static QString generate_barcode_image(const QString& barcode_code, const QString& product_name,
                                          const QString& weight_str,
                                          const QString& output_path = {},
                                          QImage* rendered = nullptr);

    // The Code 128 symbol alone: bars and quiet zones, no text under the bars. A null image
    // with *error set when the code cannot be encoded.
    static QImage render_code128(const QString& code, QString* error = nullptr);

    static QString default_output_path();

    // Folders searched for "arial.ttf" and "arialbd.ttf" (by file name, in sub-folders too).
    // Empty restores the system's font folders.
    static void set_font_dirs(const QStringList& dirs);
    static QStringList font_dirs();
    // Whether the two Arial files were found and loaded in the current font folders.
    static bool arial_available();
};
