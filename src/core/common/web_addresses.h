// The web addresses written into generated pages and opened by the program.
// Kept together so that a move of any of these sites is a one-line change.
#pragma once

#include <string_view>

namespace trelvo::web {

// The Flash player's installer cabinet, named in the "codebase" of the <object>
// tag of the host pages (followed there by "#version=...").
inline constexpr std::string_view kFlashCabUrl =
    "https://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab";

// The Flash player's download page, named in the "pluginspage" of the <embed> tag.
inline constexpr std::string_view kFlashPlayerPage = "https://www.macromedia.com/go/getflashplayer";

// The product's own home page (the credit line of published pages).
inline constexpr std::string_view kProductHome = "https://www.trelvo.com/";

// The online sample page of a template: this prefix, then the template ID in
// upper case, kTemplateSampleSeed and a random number from 0 to 9999 (which
// keeps browsers and proxies from showing a cached page).
inline constexpr std::string_view kTemplateSamplePage = "https://www.trelvo.com/templates/show.php?id=";
inline constexpr std::string_view kTemplateSampleSeed = "&seed=";

// PayPal's web-payment address; the payment links of the link dialog and the
// shopping cart add their query to it.
inline constexpr std::string_view kPayPalWebPayment = "https://www.paypal.com/cgi-bin/webscr";

}  // namespace trelvo::web
