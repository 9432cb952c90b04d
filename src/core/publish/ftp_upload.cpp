#include "core/publish/ftp_upload.h"
