/** An empty movie: loading it unloads the movie shown before, and its files with it. */
class Blank {
	public static function main() {}
}
