// What a web server's folder settings (Apache's .htaccess) say of the encoding of the pages they
// serve: a charset named there goes with every page of the folder and overrides the page's own
// declaration, so a site moved to another encoding is still served as the old one until the
// setting is changed too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The name of the folder settings file the run looks into.
inline constexpr std::string_view kServerSettingsName = ".htaccess";

struct ServerCharset {
    std::string directive;  // as written: AddDefaultCharset, AddCharset, AddType, ...
    std::string name;       // the charset it names, as written
    std::size_t line = 1;   // from 1
};

// The charsets the settings name, in their order: AddDefaultCharset NAME (On means ISO-8859-1;
// Off names none), AddCharset NAME .ext ..., and the charset= of the media type that AddType,
// ForceType or a Header that sets Content-Type gives. Directive names without regard to letter
// case; a line starting with "#" is a comment, a line ending in "\" goes on on the next.
std::vector<ServerCharset> ServerCharsets(std::string_view settings);

}  // namespace velmora
