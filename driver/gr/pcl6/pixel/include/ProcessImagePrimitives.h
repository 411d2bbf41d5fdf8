// The graphics module's one image-primitives binding per process. The
// document binds it at start of document; pixel work asks for it here.
#pragma once

#include <functional>
#include <memory>

#include "IPP_Interface.h"

std::shared_ptr<IPP_Interface> processImagePrimitives();
void setProcessImagePrimitives(std::shared_ptr<IPP_Interface> ipp);
// The binding, made by make when there is none yet. Both run under the
// binding's lock, so documents that start together bind one library; an
// empty result of make binds nothing and the next call tries again.
std::shared_ptr<IPP_Interface> bindProcessImagePrimitives(const std::function<std::shared_ptr<IPP_Interface>()>& make);
