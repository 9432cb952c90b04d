// The web player that plays the site's Flash movie in a browser (the bundled
// Ruffle player): its configuration and the script text that loads it into a
// page. Every place that shows or writes a page with a movie takes its player
// text from here, so that they all play the movie the same way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

// The player's entry script inside its folder.
inline constexpr const char* kWebPlayerEntry = "ruffle.js";
// The folder of the player next to the executable, and beside the pages of a
// published site.
inline constexpr const char* kWebPlayerFolder = "ruffle";

// The player's configuration object as JSON: starts the movie at once with
// sound, no unmute overlay, no splash screen, device text drawn by the
// browser's canvas (bold, italic, font faces and CJK text), and the address of
// the player's folder (publicPath, ending with "/"), from which it loads its
// WebAssembly core.
std::string WebPlayerConfigJson(std::string_view publicPath);
// The same configuration without publicPath: the player then loads its core
// from the folder its entry script came from.
std::string WebPlayerConfigJson();

// A script for a web view that plays the movies of the local pages it shows
// without changing them: it runs at document creation in the page's own
// world, sets window.RufflePlayer.config and appends a <script> element for
// the player's entry as soon as the document element exists. Pages that are
// not local files (about:blank, web addresses) are left alone. playerUrl is
// the address of the player's folder, ending with "/".
std::string WebPlayerInjectionScript(std::string_view playerUrl);

// The HTML that loads the player into a page: a <script> with the
// configuration and a <script src> for the entry. playerUrl as above.
std::string WebPlayerScriptTags(std::string_view playerUrl);

// The lines that load the player into a page of a published site, placed
// after the movie's object: the same <script> with the configuration (without
// publicPath, so that nothing points at this computer) and a <script src> for
// "ruffle/ruffle.js", relative to the page.
std::vector<std::string> PublishedWebPlayerLines();

// The page with tags placed right before its </head>; without a head right
// after its <body> start tag; without either at its start.
std::string InsertWebPlayerTags(std::string_view html, std::string_view tags);

// Text as a JSON string literal, quotes included. Also safe inside an HTML
// <script> element ("<", ">" and "&" are escaped) and in JavaScript source
// (U+2028 and U+2029 are escaped).
std::string JsonString(std::string_view text);

}  // namespace trelvo
