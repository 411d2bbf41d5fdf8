// The graphics module's one image-primitives binding per process. The
// document binds it at start of document; pixel work asks for it here.
#pragma once

#include <memory>

#include "IPP_Interface.h"

std::shared_ptr<IPP_Interface> processImagePrimitives();
void setProcessImagePrimitives(std::shared_ptr<IPP_Interface> ipp);
