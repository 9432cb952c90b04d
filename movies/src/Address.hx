/**
 * The address of a file that a document names. Documents name files by
 * their path relative to a folder, with "/" (or "\") between folders, and
 * the names are whatever the file system allows: blanks, quotes, "#", "%",
 * "?" and letters outside ASCII. Each part of the path is percent-encoded
 * (UTF-8) so that the address names exactly that file; a full address
 * ("scheme://...") stands as it is.
 */
class Address {
	public static function isFull(path:String):Bool {
		return ~/^[a-zA-Z][a-zA-Z0-9+.-]*:\/\//.match(path);
	}

	/** path relative to base (an address ending with "/"); a path from the root stays at the root. */
	public static function of(base:String, path:String):String {
		if (path == null || path == "")
			return "";
		var p = StringTools.replace(path, "\\", "/");
		if (isFull(p))
			return p;
		var encoded = [for (part in p.split("/")) StringTools.urlEncode(part)].join("/");
		return StringTools.startsWith(p, "/") ? encoded : base + encoded;
	}
}
