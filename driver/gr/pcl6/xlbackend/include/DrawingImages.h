// The image-processing interface of the drawing-command level (mode 1):
// images are grouped and classified there, and its outputs stamp the job's
// JPEG quality on each image and hand it to the translator's PCL XL level
// interface. Destination rectangles are taken as already in device space
// (the drawing-command interface maps them before they arrive here).
#pragma once

#include "ImageProcessing.h"
#include "XlTranslator.h"

// spool: the job's resource spool for the rows of held images, or null to
// hold them in memory. Null when the interface cannot be made.
IsmHandle XL_CreateDrawingImages(XlTranslator* translator, ResourceSpool* spool);
