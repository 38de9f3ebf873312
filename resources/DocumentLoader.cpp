// DocumentLoader's out-of-line destructor anchors its virtual table here.
#include "resources/DocumentLoader.h"

DocumentLoader::~DocumentLoader() = default;
