// The program's own pictures, drawn rather than shipped: the wizard's banner
// and the About box's emblem, in one colour scheme. A language may bring
// pictures of its own in their place.
#pragma once

#include <filesystem>

#include <QPixmap>

// The tall banner down the left side of the wizard's start page.
QPixmap DrawProductBanner(int width, int height);

// The square emblem of the About box.
QPixmap DrawProductEmblem(int size);

// The picture in file when it can be read, else builtIn.
QPixmap PictureOr(const std::filesystem::path& file, const QPixmap& builtIn);
