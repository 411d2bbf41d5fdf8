// Every option of every pick-one item of the sample model, printed through
// tesnav-print and read back strictly: what each must put in the job, as one
// table of expectations. A row names its setting, the settings it matters
// with, and what the job must then hold, each expectation one of
//   "@PJL SET NAME=VALUE"        a job-command line, before or after the stream
//   "Operator"                   an operator of the stream
//   "Operator Attribute=value"   an operator carrying that value (numbers
//                                joined by ",", short texts as they stand)
//   "printed VALUE"              the model's constraints printed VALUE in its
//                                place, as --account tells it
// and "!" before one that the job must not hold. Without "printed" the
// account must show the setting printed as asked. A row of "item=*" stands
// for each option of the item; "*" in its expectations is the value printed
// (the option, or what the constraints printed instead) as a job-command
// word. A sample of the rows is
// also saved in the printing preferences (tesnav-sheet --save) and printed
// without asking.
#include <cctype>
#include <future>
#include <set>
#include <sstream>

#include "ModelItems.h"
#include "PrintRoadFixture.h"
#include "PrinterInterface.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "DriverModules.h"
#include "windows.h"
#include "winspool.h"

namespace {

struct Row {
  const char* group;
  const char* setting;  // item=option
  const char* with;     // further settings it needs, "a=b c=d"
  const char* expect;   // expectations, "; " between them
};

// clang-format off
const Row kRows[] = {
  // Paper: each size its own media size, or its dimensions where the format has no code for it.
  {"paper", "documentsize=a4", "", "BeginPage MediaSize=2; @PJL SET PAPERWIDTH=2100; @PJL SET PAPERLENGTH=2970"},
  {"paper", "documentsize=a3", "", "BeginPage MediaSize=5; @PJL SET PAPERWIDTH=2970; @PJL SET PAPERLENGTH=4200"},
  {"paper", "documentsize=a5", "", "BeginPage MediaSize=16; @PJL SET PAPERWIDTH=1480"},
  {"paper", "documentsize=a6", "", "BeginPage MediaSize=17; @PJL SET PAPERWIDTH=1050; @PJL SET PAPERLENGTH=1480"},
  {"paper", "documentsize=b4jis", "", "BeginPage MediaSize=10; @PJL SET PAPERWIDTH=2570"},
  {"paper", "documentsize=b5jis", "", "BeginPage MediaSize=11; @PJL SET PAPERWIDTH=1820"},
  {"paper", "documentsize=letter", "", "BeginPage MediaSize=0; @PJL SET PAPERWIDTH=2159"},
  {"paper", "documentsize=legal", "", "BeginPage MediaSize=1; @PJL SET PAPERLENGTH=3556"},
  {"paper", "documentsize=11x17", "", "BeginPage MediaSize=4; @PJL SET PAPERWIDTH=2794"},
  {"paper", "documentsize=statement", "", "BeginPage CustomMediaSize=1397,2159; BeginPage CustomMediaSizeUnits=2; !BeginPage MediaSize"},
  {"paper", "documentsize=executive", "", "BeginPage MediaSize=3; @PJL SET PAPERWIDTH=1842"},
  {"paper", "documentsize=8k", "", "BeginPage CustomMediaSize=2700,3900; @PJL SET PAPERWIDTH=2700"},
  {"paper", "documentsize=16k", "", "BeginPage CustomMediaSize=1950,2700; @PJL SET PAPERWIDTH=1950"},
  {"paper", "documentsize=postcard", "", "BeginPage MediaSize=14; @PJL SET PAPERWIDTH=1000"},
  {"paper", "documentsize=envelope_c5", "", "BeginPage MediaSize=8; @PJL SET PAPERWIDTH=1620"},
  {"paper", "documentsize=envelope_dl", "", "BeginPage MediaSize=9; @PJL SET PAPERWIDTH=1100"},
  {"paper", "documentsize=custompapersize", "custompapersize_width_mm=1500 custompapersize_length_mm=2500",
   "BeginPage CustomMediaSize=1500,2500; @PJL SET PAPERWIDTH=1500; @PJL SET PAPERLENGTH=2500"},
  {"paper", "orientation=portrait", "", "BeginPage Orientation=0"},
  {"paper", "orientation=landscape", "", "BeginPage Orientation=1"},
  // The printing size: the page goes onto that paper, which the job commands name.
  {"printsize", "printsize=sameasoriginalsize", "", "BeginPage MediaSize=2; !@PJL SET PAPER="},
  {"printsize", "printsize=a4", "documentsize=a3", "BeginPage MediaSize=2; @PJL SET PAPER=A4; @PJL SET PAPERWIDTH=2100"},
  {"printsize", "printsize=a3", "", "BeginPage MediaSize=5; @PJL SET PAPER=A3"},
  {"printsize", "printsize=a5", "", "BeginPage MediaSize=16; @PJL SET PAPER=A5"},
  {"printsize", "printsize=a6", "", "BeginPage MediaSize=17; @PJL SET PAPER=A6; @PJL SET PAPERWIDTH=1050"},
  {"printsize", "printsize=b4jis", "", "BeginPage MediaSize=10; @PJL SET PAPER=B4"},
  {"printsize", "printsize=b5jis", "", "BeginPage MediaSize=11; @PJL SET PAPER=B5"},
  {"printsize", "printsize=letter", "", "BeginPage MediaSize=0; @PJL SET PAPER=LETTER"},
  {"printsize", "printsize=legal", "", "BeginPage MediaSize=1; @PJL SET PAPER=LEGAL"},
  {"printsize", "printsize=11x17", "", "BeginPage MediaSize=4; @PJL SET PAPER=LEDGER"},
  {"printsize", "printsize=statement", "", "BeginPage CustomMediaSize=1397,2159; @PJL SET PAPER=STATEMENT"},
  {"printsize", "printsize=executive", "", "BeginPage MediaSize=3; @PJL SET PAPER=EXECUTIVE"},
  {"printsize", "printsize=8k", "", "BeginPage CustomMediaSize=2700,3900; @PJL SET PAPER=8K"},
  {"printsize", "printsize=16k", "", "BeginPage CustomMediaSize=1950,2700; @PJL SET PAPER=16K"},
  {"printsize", "printsize=postcard", "", "BeginPage MediaSize=14; @PJL SET PAPER=POSTCARD"},
  {"printsize", "printsize=envelope_c5", "", "BeginPage MediaSize=8; @PJL SET PAPER=C5"},
  {"printsize", "printsize=envelope_dl", "", "BeginPage MediaSize=9; @PJL SET PAPER=DL"},
  {"printsize", "printsize=custompapersize", "custompapersize_width_mm=1500 custompapersize_length_mm=2500",
   "BeginPage CustomMediaSize=1500,2500; @PJL SET PAPER=CUSTOM"},
  // Copies: collated copies are the job's, uncollated ones each page's.
  {"copies", "enablecollate=on", "copies=3", "@PJL SET QTY=3; EndPage PageCopies=1; !EndPage PageCopies=3"},
  {"copies", "enablecollate=off", "copies=3", "@PJL SET QTY=1; EndPage PageCopies=3; !EndPage PageCopies=1"},
  {"copies", "duplex=off", "", "@PJL SET DUPLEX=OFF; !@PJL SET BINDING"},
  {"copies", "duplex=opentoleft", "", "@PJL SET DUPLEX=ON; @PJL SET BINDING=LONGEDGE"},
  {"copies", "duplex=opentotop", "", "@PJL SET DUPLEX=ON; @PJL SET BINDING=SHORTEDGE"},
  // Trays, with the large capacity tray installed: the trays installed print
  // from themselves; the others are held by the model.
  {"trays", "standardpages_inputtray=auto", "", "!BeginPage MediaSource; @PJL SET MEDIASOURCE=AUTO"},
  {"trays", "standardpages_inputtray=tray1", "", "BeginPage MediaSource=4; @PJL SET MEDIASOURCE=TRAY1"},
  {"trays", "standardpages_inputtray=tray2", "", "BeginPage MediaSource=5; @PJL SET MEDIASOURCE=TRAY2"},
  {"trays", "standardpages_inputtray=tray3", "", "printed auto"},
  {"trays", "standardpages_inputtray=tray4", "", "printed auto"},
  {"trays", "standardpages_inputtray=largecapacitytray", "", "BeginPage MediaSource=9; @PJL SET MEDIASOURCE=LARGECAPACITYTRAY"},
  {"trays", "standardpages_inputtray=bypasstray", "", "BeginPage MediaSource=2; @PJL SET MEDIASOURCE=BYPASSTRAY"},
  {"trays", "slipsheet=off", "", "BeginPage MediaType=Plain"},
  {"trays", "slipsheet=on", "", "BeginPage MediaSource=2; BeginPage MediaType=Transparency"},
  // Media types: each in the job commands and on every page.
  {"media", "standardpages_mediatype=plain", "", "@PJL SET MEDIATYPE=PLAIN; BeginPage MediaType=Plain"},
  {"media", "standardpages_mediatype=recycled", "", "@PJL SET MEDIATYPE=RECYCLED; BeginPage MediaType=Recycled"},
  {"media", "standardpages_mediatype=thin", "", "@PJL SET MEDIATYPE=THIN; BeginPage MediaType=Thin"},
  {"media", "standardpages_mediatype=thick1", "", "@PJL SET MEDIATYPE=THICK1; BeginPage MediaType=Thick1"},
  {"media", "standardpages_mediatype=thick2", "", "@PJL SET MEDIATYPE=THICK2; BeginPage MediaType=Thick2"},
  {"media", "standardpages_mediatype=thick3", "", "printed plain"},
  {"media", "standardpages_mediatype=thick3", "standardpages_inputtray=tray1", "@PJL SET MEDIATYPE=THICK3; BeginPage MediaType=Thick3"},
  {"media", "standardpages_mediatype=glossy", "", "@PJL SET MEDIATYPE=GLOSSY; BeginPage MediaType=Glossy"},
  {"media", "standardpages_mediatype=labels", "standardpages_inputtray=tray1", "@PJL SET MEDIATYPE=LABEL; BeginPage MediaType=Labels"},
  {"media", "standardpages_mediatype=envelope", "standardpages_inputtray=bypasstray", "@PJL SET MEDIATYPE=ENVELOPE; BeginPage MediaType=Envelope"},
  {"media", "standardpages_mediatype=transparency", "standardpages_inputtray=tray1", "@PJL SET MEDIATYPE=OHP; BeginPage MediaType=Transparency"},
  {"media", "standardpages_mediatype=letterhead", "", "@PJL SET MEDIATYPE=LETTERHEAD; BeginPage MediaType=Letterhead"},
  {"media", "standardpages_mediatype=preprinted", "", "@PJL SET MEDIATYPE=PREPRINTED; BeginPage MediaType=Preprinted"},
  // Custom media types exist only where the printer reports them.
  {"media", "standardpages_mediatype=+custom1", "", "printed plain"},
  {"media", "standardpages_mediatype=+custom2", "", "printed plain"},
  {"media", "standardpages_mediatype=+custom3", "", "printed plain"},
  {"media", "standardpages_mediatype=+custom4", "", "printed plain"},
  {"media", "standardpages_mediatype=+custom5", "", "printed plain"},
  {"media", "standardpages_mediatype=+custom6", "", "printed plain"},
  {"media", "standardpages_mediatype=+custom7", "", "printed plain"},
  {"media", "standardpages_mediatype=+custom8", "", "printed plain"},
  // Rendering.
  {"modes", "resolution=600", "", "@PJL SET RESOLUTION=600; BeginSession UnitsPerMeasure=600,600"},
  {"modes", "resolution=1200x600", "", "@PJL SET RESOLUTION=1200X600"},
  {"modes", "resolution=1200", "", "@PJL SET RESOLUTION=1200; BeginSession UnitsPerMeasure=1200,1200"},
  {"modes", "graphicsmode=vector", "", "BeginFontHeader"},
  {"modes", "graphicsmode=raster", "", "!BeginFontHeader; ReadImage"},
  {"modes", "colorbw=color", "", "SetColorSpace ColorSpace=2; !SetColorSpace ColorSpace=1"},
  {"modes", "colorbw=blackandwhite", "", "SetColorSpace ColorSpace=1; !SetColorSpace ColorSpace=2"},
  {"modes", "printalltextasblack=off", "", "!SetColorSpace ColorSpace=1"},
  {"modes", "printalltextasblack=on", "", "SetColorSpace ColorSpace=1"},
  {"modes", "pclxlprotocollevel=20", "", "!SetColorTreatment; !SetNeutralAxis"},
  {"modes", "pclxlprotocollevel=21", "", "SetColorTreatment; !SetNeutralAxis"},
  {"modes", "pclxlprotocollevel=30", "", "SetNeutralAxis; SetHalftoneMethod"},
  {"modes", "coloroption=manual", "", "SetColorTreatment ColorTreatment=1"},
  {"modes", "coloroption=useicm", "", "SetColorTreatment ColorTreatment=0; !SetColorTreatment ColorTreatment=1"},
  // Layout.
  {"layout", "layout=1pagepersheet", "", "!SetPageScale"},
  {"layout", "layout=2pagespersheet", "", "SetPageScale; BeginPage Orientation=1"},
  {"layout", "layout=4pagespersheet", "", "SetPageScale; BeginPage Orientation=0"},
  {"layout", "layout=6pagespersheet", "", "SetPageScale; BeginPage Orientation=1"},
  {"layout", "layout=9pagespersheet", "", "SetPageScale; BeginPage Orientation=0"},
  {"layout", "layout=16pagespersheet", "", "SetPageScale; BeginPage Orientation=0"},
  {"layout", "poster=off", "", "!SetPageScale"},
  {"layout", "poster=on", "", "SetPageScale"},
  {"layout", "reverseorder=off", "", "!SetPageRotation"},
  {"layout", "reverseorder=on", "", "SetPageRotation"},
  {"layout", "edgetoedgeprint=off", "", "SetPageOrigin PageOrigin=99,99"},
  {"layout", "edgetoedgeprint=on", "", "SetPageOrigin PageOrigin=0,0; !SetPageOrigin PageOrigin=99,99"},
  {"layout", "rotated=off", "", "BeginPage Orientation=0"},
  {"layout", "rotated=on", "", "BeginPage Orientation=2"},
  // Print modes the printer applies itself: job commands.
  {"printer", "gradation=fast", "", "@PJL SET GRADATION=FAST"},
  {"printer", "gradation=standard", "", "@PJL SET GRADATION=STANDARD"},
  {"printer", "gradation=fine", "", "@PJL SET GRADATION=FINE"},
  {"printer", "tonersaving=off", "", "@PJL SET ECONOMODE=OFF"},
  {"printer", "tonersaving=on", "", "@PJL SET ECONOMODE=ON"},
  {"printer", "economycolormode=off", "", "@PJL SET ECONOMYCOLOR=OFF"},
  {"printer", "economycolormode=on", "", "@PJL SET ECONOMYCOLOR=ON"},
  {"printer", "edgesmoothing=off", "", "@PJL SET EDGESMOOTHING=OFF"},
  {"printer", "edgesmoothing=on", "", "@PJL SET EDGESMOOTHING=ON"},
  {"printer", "boptype=0", "", "!@PJL SET BLACKOVERPRINT"},
  {"printer", "boptype=1", "blackoverprint=on", "@PJL SET BLACKOVERPRINT=ON"},
  {"printer", "blackoverprint=off", "boptype=1", "@PJL SET BLACKOVERPRINT=OFF"},
  {"printer", "blackoverprint=on", "boptype=1", "@PJL SET BLACKOVERPRINT=ON"},
  {"printer", "frontcover=off", "", "!@PJL SET FRONTCOVER"},
  {"printer", "frontcover=on", "frontcover_inputtray=tray1 frontcover_mediatype=glossy",
   "@PJL SET FRONTCOVER=ON; @PJL SET FRONTCOVERTRAY=TRAY1; @PJL SET FRONTCOVERMEDIATYPE=GLOSSY"},
  {"printer", "backcover=off", "", "!@PJL SET BACKCOVER"},
  {"printer", "backcover=on", "backcover_inputtray=bypasstray backcover_mediatype=thin",
   "@PJL SET BACKCOVER=ON; @PJL SET BACKCOVERTRAY=BYPASSTRAY; @PJL SET BACKCOVERMEDIATYPE=THIN"},
  {"printer", "standardpages_tabstockprinting=off", "", "!@PJL SET TABSTOCK"},
  {"printer", "standardpages_tabstockprinting=on", "", "@PJL SET TABSTOCK=ON"},
  // Colour profiles: the colour treatment of each kind of object, sent where
  // it changes from one object to the next.
  {"colour", "photo_colorprofile=off", "", "SetColorTreatment ColorTreatment=0 x1; SetColorTreatment ColorTreatment=4 x0"},
  {"colour", "photo_colorprofile=text", "", "SetColorTreatment ColorTreatment=3; SetColorTreatment ColorTreatment=4 x0"},
  {"colour", "photo_colorprofile=presentation", "", "SetColorTreatment ColorTreatment=1; SetColorTreatment ColorTreatment=4 x0"},
  {"colour", "photo_colorprofile=photographic", "", "SetColorTreatment ColorTreatment=4 x1"},
  {"colour", "photo_colorprofile=clpsimulation1", "", "SetColorTreatment ColorTreatment=5 x1; SetColorTreatment ColorTreatment=4 x0"},
  {"colour", "photo_colorprofile=clpsimulation2", "", "SetColorTreatment ColorTreatment=6 x1; SetColorTreatment ColorTreatment=4 x0"},
  {"colour", "graphics_colorprofile=off", "", "SetColorTreatment ColorTreatment=0 x4; SetColorTreatment ColorTreatment=1 x0"},
  {"colour", "graphics_colorprofile=text", "", "SetColorTreatment ColorTreatment=3; SetColorTreatment ColorTreatment=1 x0"},
  {"colour", "graphics_colorprofile=presentation", "", "SetColorTreatment ColorTreatment=1 x4"},
  {"colour", "graphics_colorprofile=photographic", "", "SetColorTreatment ColorTreatment=4; SetColorTreatment ColorTreatment=1 x0"},
  {"colour", "graphics_colorprofile=clpsimulation1", "", "SetColorTreatment ColorTreatment=5 x4"},
  {"colour", "graphics_colorprofile=clpsimulation2", "", "SetColorTreatment ColorTreatment=6 x4"},
  {"colour", "text_colorprofile=off", "", "SetColorTreatment ColorTreatment=0 x3; SetColorTreatment ColorTreatment=3 x0"},
  {"colour", "text_colorprofile=text", "", "SetColorTreatment ColorTreatment=3 x3"},
  {"colour", "text_colorprofile=presentation", "", "SetColorTreatment ColorTreatment=1; SetColorTreatment ColorTreatment=3 x0"},
  {"colour", "text_colorprofile=photographic", "", "SetColorTreatment ColorTreatment=4; SetColorTreatment ColorTreatment=3 x0"},
  {"colour", "text_colorprofile=clpsimulation1", "", "SetColorTreatment ColorTreatment=5 x3"},
  {"colour", "text_colorprofile=clpsimulation2", "", "SetColorTreatment ColorTreatment=6 x3"},
  {"colour", "coloruniversaldesign=off", "", "SetColorTreatment ColorTreatment=7 x0"},
  {"colour", "coloruniversaldesign=on", "", "SetColorTreatment ColorTreatment=7 x4; SetColorTreatment ColorTreatment=8 x3"},
  {"colour", "cud_photo_colorprofile=text", "coloruniversaldesign=on", "SetColorTreatment ColorTreatment=8; SetColorTreatment ColorTreatment=9 x0"},
  {"colour", "cud_photo_colorprofile=presentation", "coloruniversaldesign=on", "SetColorTreatment ColorTreatment=7; SetColorTreatment ColorTreatment=9 x0"},
  {"colour", "cud_photo_colorprofile=photographic", "coloruniversaldesign=on", "SetColorTreatment ColorTreatment=9 x1"},
  {"colour", "cud_graphics_colorprofile=text", "coloruniversaldesign=on", "SetColorTreatment ColorTreatment=8; SetColorTreatment ColorTreatment=7 x0"},
  {"colour", "cud_graphics_colorprofile=presentation", "coloruniversaldesign=on", "SetColorTreatment ColorTreatment=7 x4"},
  {"colour", "cud_graphics_colorprofile=photographic", "coloruniversaldesign=on", "SetColorTreatment ColorTreatment=9; SetColorTreatment ColorTreatment=7 x0"},
  {"colour", "cud_text_colorprofile=text", "coloruniversaldesign=on", "SetColorTreatment ColorTreatment=8 x3"},
  {"colour", "cud_text_colorprofile=presentation", "coloruniversaldesign=on", "SetColorTreatment ColorTreatment=7; SetColorTreatment ColorTreatment=8 x0"},
  {"colour", "cud_text_colorprofile=photographic", "coloruniversaldesign=on", "SetColorTreatment ColorTreatment=9; SetColorTreatment ColorTreatment=8 x0"},
  // Gray reproduction and dithering: the neutral axis and halftone method of
  // protocol class 3.0, per kind of object.
  {"colour", "grayreproduction=kblack", "pclxlprotocollevel=30",
   "SetNeutralAxis TextObjects=0; SetNeutralAxis VectorObjects=0; SetNeutralAxis RasterObjects=1"},
  {"colour", "grayreproduction=cmyk", "pclxlprotocollevel=30", "SetNeutralAxis TextObjects=1; SetNeutralAxis VectorObjects=1"},
  {"colour", "grayreproduction=cmy", "pclxlprotocollevel=30", "SetNeutralAxis TextObjects=1; SetNeutralAxis VectorObjects=1"},
  {"colour", "grayreproduction=blackoverprint", "pclxlprotocollevel=30 boptype=0",
   "SetNeutralAxis TextObjects=2; SetNeutralAxis VectorObjects=2; SetNeutralAxis RasterObjects=1"},
  {"colour", "photo_dithering=auto", "pclxlprotocollevel=30", "SetHalftoneMethod RasterObjects=0"},
  {"colour", "photo_dithering=photographic", "pclxlprotocollevel=30", "SetHalftoneMethod RasterObjects=2"},
  {"colour", "photo_dithering=text", "pclxlprotocollevel=30", "SetHalftoneMethod RasterObjects=0"},
  {"colour", "photo_dithering=graphics", "pclxlprotocollevel=30", "SetHalftoneMethod RasterObjects=0"},
  {"colour", "graphics_dithering=auto", "pclxlprotocollevel=30", "SetHalftoneMethod VectorObjects=0"},
  {"colour", "graphics_dithering=photographic", "pclxlprotocollevel=30", "SetHalftoneMethod VectorObjects=2"},
  {"colour", "graphics_dithering=text", "pclxlprotocollevel=30", "SetHalftoneMethod VectorObjects=0"},
  {"colour", "graphics_dithering=graphics", "pclxlprotocollevel=30", "SetHalftoneMethod VectorObjects=0"},
  {"colour", "text_dithering=auto", "pclxlprotocollevel=30", "SetHalftoneMethod TextObjects=0"},
  {"colour", "text_dithering=photographic", "pclxlprotocollevel=30", "SetHalftoneMethod TextObjects=2"},
  {"colour", "text_dithering=text", "pclxlprotocollevel=30", "SetHalftoneMethod TextObjects=0"},
  {"colour", "text_dithering=graphics", "pclxlprotocollevel=30", "SetHalftoneMethod TextObjects=0"},
  // Finishing, with the finisher, the fold unit and the punch unit installed.
  {"finishing", "outputtray=standard", "", "@PJL SET OUTBIN=STANDARD"},
  {"finishing", "outputtray=finisher_upper", "", "@PJL SET OUTBIN=FINISHER_UPPER"},
  {"finishing", "outputtray=finisher_shift", "", "printed standard"},
  {"finishing", "outputtray=booklet_tray", "", "printed standard"},
  {"finishing", "fold=off", "", "!@PJL SET FOLD"},
  {"finishing", "fold=halffold", "", "@PJL SET FOLD=HALFFOLD; !@PJL SET MULTISHEETFOLD"},
  {"finishing", "fold=trifold", "", "@PJL SET FOLD=TRIFOLD"},
  {"finishing", "fold=zfold", "", "@PJL SET FOLD=ZFOLD"},
  {"finishing", "multisheetfold=off", "fold=halffold", "!@PJL SET MULTISHEETFOLD"},
  {"finishing", "multisheetfold=on", "fold=halffold", "@PJL SET FOLD=HALFFOLD; @PJL SET MULTISHEETFOLD=ON"},
  {"finishing", "staple=off", "", "!@PJL SET STAPLE"},
  {"finishing", "staple=topleft", "", "@PJL SET STAPLE=TOPLEFT"},
  {"finishing", "staple=topright", "", "@PJL SET STAPLE=TOPRIGHT"},
  {"finishing", "staple=2atleft", "", "@PJL SET STAPLE=2ATLEFT"},
  {"finishing", "staple=2attop", "", "printed off"},
  {"finishing", "staple=2atcenter", "", "printed off"},
  {"finishing", "punch=off", "", "!@PJL SET PUNCH"},
  {"finishing", "punch=2holes", "", "@PJL SET PUNCH=2HOLES"},
  {"finishing", "punch=3holes", "", "@PJL SET PUNCH=3HOLES"},
  {"finishing", "punch=4holes", "", "@PJL SET PUNCH=4HOLES"},
  {"finishing", "perfectbinding=off", "", "!@PJL SET PERFECTBINDING"},
  {"finishing", "perfectbinding=on", "", "printed off"},
  {"finishing", "ringbinding=off", "", "!@PJL SET RINGBINDING"},
  {"finishing", "ringbinding=on", "", "printed off"},
  // Booklets: the model prints them on both sides, so the printer imposes
  // them from the pages as they are, on the sheet of two pages where they
  // are not reduced.
  {"layout", "booklet=off", "", "!@PJL SET BOOKLET"},
  {"layout", "booklet=booklet", "", "@PJL SET BOOKLET=ON; @PJL SET DUPLEX=ON; !SetPageScale; BeginPage MediaSize=2; @PJL SET PAPERWIDTH=2100"},
  {"layout", "booklet=nonreductionbooklet", "",
   "@PJL SET BOOKLET=ON; !SetPageScale; BeginPage MediaSize=2; @PJL SET PAPERWIDTH=2970; @PJL SET PAPERLENGTH=4200"},
  {"layout", "reduceenlarge=off", "", "!SetPageScale"},
  {"layout", "reduceenlarge=zoom", "zoomvalue=50", "SetPageScale PageScale=0.5,0.5"},
  {"layout", "reduceenlarge=fittoprintsize", "printsize=a5", "SetPageScale; BeginPage MediaSize=16"},
  // Covers and slip sheets, each from its tray and on its media.
  {"covers", "frontcover_inputtray=*", "frontcover=on", "@PJL SET FRONTCOVERTRAY=*"},
  {"covers", "frontcover_mediatype=*", "frontcover=on", "@PJL SET FRONTCOVERMEDIATYPE=*"},
  {"covers", "backcover_inputtray=*", "backcover=on", "@PJL SET BACKCOVERTRAY=*"},
  {"covers", "backcover_mediatype=*", "backcover=on", "@PJL SET BACKCOVERMEDIATYPE=*"},
  {"covers", "slipsheet_inputtray=*", "slipsheet=on", "@PJL SET SLIPSHEET=ON; @PJL SET SLIPSHEETTRAY=*"},
  {"covers", "slipsheet_mediatype=*", "slipsheet=on", "@PJL SET SLIPSHEETMEDIATYPE=*"},
  {"covers", "transparency_inputtray=*", "slipsheet=on", "@PJL SET MEDIASOURCE=*"},
  {"covers", "transparency_mediatype=thin", "slipsheet=on", "@PJL SET MEDIATYPE=THIN; BeginPage MediaType=Thin"},
  {"covers", "transparency_mediatype=transparency", "slipsheet=on", "@PJL SET MEDIATYPE=OHP; BeginPage MediaType=Transparency"},
  {"covers", "transparency_mediatype=*", "slipsheet=on", "@PJL SET SLIPSHEET=ON; BeginPage MediaSource"},
  // Pictures (one of 400 x 400 pixels drawn an inch wide): a reduction asked
  // for halves it, in the standard image processing only.
  {"pictures", "imageshrink=0", "", "BeginImage SourceWidth=400"},
  {"pictures", "imageshrink=1", "", "BeginImage SourceWidth=200; BeginImage SourceHeight=200"},
  {"pictures", "imageprocessing=standard", "imageshrink=1", "BeginImage SourceWidth=200"},
  {"pictures", "imageprocessing=highquality", "imageshrink=1", "BeginImage SourceWidth=400"},
  {"pictures", "imageprocessing=best", "imageshrink=1", "BeginImage SourceWidth=400"},
  {"layout", "posternum=2", "poster=on", "BeginPage x4"},
  {"layout", "posternum=4", "poster=on", "BeginPage x8"},
  {"layout", "posternum=6", "poster=on", "BeginPage x12"},
  {"layout", "posternum=9", "poster=on", "BeginPage x18"},
  {"layout", "posternum=16", "poster=on", "BeginPage x32"},
};
// clang-format on

std::vector<std::string> split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t at = text.find(by, from);
    const std::string part = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (!part.empty()) parts.push_back(part);
    if (at == std::string::npos) break;
    from = at + by.size();
  }
  return parts;
}

// An attribute's value as the table writes it.
std::string valueText(const pclxl::Value& value) {
  const std::string text = pclxl::shortText(value);
  if (!text.empty()) return text;
  std::ostringstream out;
  for (size_t i = 0; i < value.numbers.size(); ++i) out << (i ? "," : "") << value.numbers[i];
  return out.str();
}

struct Printed {
  int status = -1;
  std::string log;
  pclxl::Stream stream;
};

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The sample document without settings of its own, so that what the
// printing preferences hold prints.
std::string documentWithoutSettings() {
  const std::string sample = printroad::sampleDocument(2);  // beside copies of its pictures
  Json::Value doc;
  std::ifstream(sample) >> doc;
  doc.removeMember("settings");
  const std::string path = sample.substr(0, sample.rfind('/')) + "/without-settings.json";
  tesnav::testing::writeFile(path, Json::writeString(Json::StreamWriterBuilder(), doc));
  return path;
}

// A page with one picture of 400 x 400 pixels drawn an inch wide.
std::string pictureDocument() {
  const std::string folder = tesnav::testing::tempFolder("picture") + "/";
  constexpr uint32_t kSide = 400;
  std::vector<png_byte> pixels(kSide * kSide * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = png_byte((i * 7) ^ (i / 1200));
  if (!printroad::writePngFile(folder + "photo.png", kSide, kSide, PNG_FORMAT_RGB, pixels)) return "";
  tesnav::testing::writeFile(folder + "photo.json", R"({"name": "Photo", "pages": [{"items": [
    {"type": "image", "file": "photo.png", "rect": [72, 72, 144, 144]}]}]})");
  return folder + "photo.json";
}

Printed print(const std::vector<std::string>& settings, const std::string& document = printroad::sampleDocument(0)) {
  Printed job;
  const std::string folder = tesnav::testing::tempFolder("options") + "/";
  std::string command =
      std::string(TESNAV_PRINT_EXE) + " " + quoted(document) + " " + quoted(folder + "job.prn") + " --account";
  for (const auto& s : settings) command += " --set " + quoted(s);
  command += " > " + quoted(folder + "log.txt") + " 2>&1";
  job.status = std::system(command.c_str());
  job.log = tesnav::testing::readFile(folder + "log.txt");
  const std::string bytes = tesnav::testing::readFile(folder + "job.prn");
  job.stream = pclxl::read(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return job;
}

bool holdsOnce(const Printed& job, const std::string& setting, const std::string& expectation);

// "... xN": the job holds it exactly N times (operators only).
bool holds(const Printed& job, const std::string& setting, const std::string& expectation) {
  const size_t times = expectation.rfind(" x");
  if (times == std::string::npos || expectation.find_first_not_of("0123456789", times + 2) != std::string::npos)
    return holdsOnce(job, setting, expectation);
  const std::string what = expectation.substr(0, times);
  const size_t space = what.find(' ');
  const std::string op = what.substr(0, space);
  size_t count = 0;
  for (const pclxl::Operator* o : job.stream.all(op)) {
    Printed one;
    one.stream.operators.push_back(*o);
    count += holdsOnce(one, setting, what);
  }
  return count == std::stoul(expectation.substr(times + 2));
}

bool holdsOnce(const Printed& job, const std::string& setting, const std::string& expectation) {
  if (expectation.rfind("@PJL", 0) == 0) {
    for (const std::string* part : {&job.stream.jobCommands, &job.stream.trailer})
      for (const std::string& line : pclxl::commandLines(*part))
        if (line.rfind(expectation, 0) == 0) return true;
    return false;
  }
  if (expectation.rfind("printed ", 0) == 0)
    return job.log.find(setting + " (" + expectation + ")") != std::string::npos;
  const size_t space = expectation.find(' ');
  const std::string op = expectation.substr(0, space);
  const std::string attribute = space == std::string::npos ? "" : expectation.substr(space + 1);
  const size_t equals = attribute.find('=');
  for (const pclxl::Operator* o : job.stream.all(op)) {
    if (attribute.empty()) return true;
    const pclxl::Attribute* a = o->attr(attribute.substr(0, equals));
    if (a && (equals == std::string::npos || valueText(a->value) == attribute.substr(equals + 1))) return true;
  }
  return false;
}

// The faults of a printed row: each expectation it misses, a job that did
// not print or read back clean, a setting the account shows changed
// where the row expects it printed as asked.
// A row with its setting made whole: one option of a row of "item=*".
struct Case {
  std::string setting, with, expect;
  bool family = false;
};

// The value the job printed for the case's setting, as a job-command word.
std::string printedWord(const Case& c, const Printed& job) {
  std::string value = c.setting.substr(c.setting.find('=') + 1);
  const std::string key = c.setting + " (printed ";
  const size_t at = job.log.find(key);
  if (at != std::string::npos) value = job.log.substr(at + key.size(), job.log.find(')', at) - at - key.size());
  std::string word;
  for (char ch : value)
    if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-') word += char(std::toupper(ch));
  return word;
}

std::vector<std::string> faults(const Case& c, const Printed& job) {
  std::vector<std::string> out;
  if (job.status != 0) return {"status " + std::to_string(job.status) + ": " + job.log};
  if (!job.stream.ok()) out.push_back("not read back clean: " + job.stream.errors[0]);
  bool constrained = c.family;
  for (std::string e : split(c.expect, "; ")) {
    const size_t star = e.find('*');
    if (c.family && star != std::string::npos) e.replace(star, 1, printedWord(c, job));
    const bool negated = e[0] == '!';
    const std::string what = negated ? e.substr(1) : e;
    constrained = constrained || what.rfind("printed ", 0) == 0;
    if (holds(job, c.setting, what) == negated) out.push_back((negated ? "holds " : "misses ") + what);
  }
  if (!constrained && job.log.find(c.setting + " (printed") != std::string::npos)
    out.push_back("a constraint changed it: " + job.log);
  return out;
}

// The settings it needs first: on the sheet an item can be held until they are made.
std::vector<std::string> settingsOf(const Case& c) {
  std::vector<std::string> settings = split(c.with, " ");
  settings.push_back(c.setting);
  return settings;
}

std::vector<ModelItem> sampleModelItems();

// The cases of a group's rows; an option a row names itself is not taken
// again from a row of "item=*".
std::vector<Case> casesOf(const std::string& group) {
  std::vector<Case> cases;
  std::set<std::string> named;
  for (const Row& row : kRows)
    if (group == row.group) named.insert(row.setting);
  std::vector<ModelItem> items;
  for (const Row& row : kRows) {
    if (group != row.group) continue;
    const std::string setting = row.setting;
    if (setting.back() != '*') {
      cases.push_back(Case{setting, row.with, row.expect});
      continue;
    }
    if (items.empty()) items = sampleModelItems();
    const std::string item = setting.substr(0, setting.size() - 2);
    const size_t before = cases.size();
    for (const ModelItem& m : items) {
      if (tesnav::utf8FromUtf16(m.named.name) != item) continue;
      for (const auto& option : m.options) {
        const std::string one = item + "=" + tesnav::utf8FromUtf16(option.name);
        if (!named.count(one)) cases.push_back(Case{one, row.with, row.expect, true});
      }
    }
    if (cases.size() == before) ADD_FAILURE() << setting << " names no item with options";
  }
  return cases;
}

// What a group needs of the printer itself, set in its properties first.
const struct {
  const char* group;
  const char* device;
} kDevices[] = {{"finishing", "finisher=finisher_1000 foldunit=installed punchunit=installed"},
                {"trays", "lctunit=installed"}};

int sheet(const std::string& args) {
  return std::system(
      (std::string(TESNAV_SHEET_EXE) + " 'Tesnav Sample Printer' " + args + " > /dev/null 2>&1").c_str());
}

// Prints every row of the group, a few at a time once a first job has
// set up what a root makes at its first use.
void checkGroup(const std::string& group) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  for (const auto& d : kDevices) {
    if (group != d.group) continue;
    std::string args;
    for (const std::string& s : split(d.device, " ")) args += " --set " + quoted(s);
    ASSERT_EQ(0, sheet("--device" + args)) << d.device;
  }
  const std::string document = group == "pictures" ? pictureDocument() : printroad::sampleDocument(0);
  ASSERT_EQ(print({}, document).status, 0);
  const std::vector<Case> cases = casesOf(group);
  ASSERT_FALSE(cases.empty());
  constexpr size_t kAtOnce = 4;
  for (size_t first = 0; first < cases.size(); first += kAtOnce) {
    const size_t end = std::min(cases.size(), first + kAtOnce);
    std::vector<std::future<Printed>> jobs;
    for (size_t i = first; i < end; ++i)
      jobs.push_back(std::async(std::launch::async,
                                [settings = settingsOf(cases[i]), document] { return print(settings, document); }));
    for (size_t i = first; i < end; ++i) {
      const Printed job = jobs[i - first].get();
      for (const std::string& fault : faults(cases[i], job))
        ADD_FAILURE() << cases[i].setting << " " << cases[i].with << ": " << fault;
    }
  }
}

TEST(OptionTableRoad, PaperSizes) { checkGroup("paper"); }
TEST(OptionTableRoad, PrintingSizes) { checkGroup("printsize"); }
TEST(OptionTableRoad, CopiesAndSides) { checkGroup("copies"); }
TEST(OptionTableRoad, Trays) { checkGroup("trays"); }
TEST(OptionTableRoad, MediaTypes) { checkGroup("media"); }
TEST(OptionTableRoad, PrintModes) { checkGroup("modes"); }
TEST(OptionTableRoad, Layout) { checkGroup("layout"); }
TEST(OptionTableRoad, PrinterModes) { checkGroup("printer"); }
TEST(OptionTableRoad, Colour) { checkGroup("colour"); }
TEST(OptionTableRoad, Finishing) { checkGroup("finishing"); }
TEST(OptionTableRoad, CoversAndSlipSheets) { checkGroup("covers"); }
TEST(OptionTableRoad, Pictures) { checkGroup("pictures"); }

// The job types and job codes are the user's to keep in the printing
// preferences (a job's devmode does not carry them): each row saved there
// with what its type needs (chosen after it: the sheet shows the fields a
// type needs once it is chosen), then printed without asking.
// clang-format off
const Row kJobCodeRows[] = {
  {"jobtypes", "jobtype=normalprint", "", "@PJL SET JOBTYPE=NORMAL; !@PJL SET USERID; !@PJL SET JOBPASSWORD"},
  {"jobtypes", "jobtype=sampleprint", "userid=tanaka", "@PJL SET JOBTYPE=SAMPLE; @PJL SET USERID=\"tanaka\"; !@PJL SET JOBPASSWORD"},
  {"jobtypes", "jobtype=lockedprint", "userid=tanaka password=2468",
   "@PJL SET JOBTYPE=LOCKED; @PJL SET USERID=\"tanaka\"; @PJL SET JOBPASSWORD=\"; !@PJL SET JOBPASSWORD=\"2468\""},
  {"jobtypes", "jobtype=holdprint", "userid=tanaka filename=minutes",
   "@PJL SET JOBTYPE=HOLD; @PJL SET USERID=\"tanaka\"; @PJL SET DOCUMENTNAME=\"minutes\""},
  {"jobtypes", "jobtype=storedprint", "userid=tanaka filename=forms password=1357",
   "@PJL SET JOBTYPE=STORED; @PJL SET DOCUMENTNAME=\"forms\"; @PJL SET JOBPASSWORD=\"; !@PJL SET JOBPASSWORD=\"1357\""},
  {"jobtypes", "jobtype=documentserver", "userid=tanaka documentserver_password=77",
   "@PJL SET JOBTYPE=DOCUMENTSERVER; @PJL SET DOCUMENTSERVERCOLOR=FULLCOLOR; "
   "@PJL SET DOCUMENTSERVERPASSWORD=\"; !@PJL SET DOCUMENTSERVERPASSWORD=\"77\""},
  {"jobtypes", "jobtype=documentserverrgb", "userid=tanaka",
   "@PJL SET JOBTYPE=DOCUMENTSERVER; @PJL SET DOCUMENTSERVERCOLOR=RGB; @PJL SET USERID=\"tanaka\""},
  {"jobtypes", "usercode=4711", "jobtype=normalprint", "@PJL SET USERCODE=\"4711\""},
  {"jobtypes", "username=Tanaka", "", "@PJL SET USERNAME=\"Tanaka\""},
  {"jobtypes", "billingcode=dept7", "", "@PJL SET BILLINGCODE=; !@PJL SET BILLINGCODE=\"dept7\""},
  {"jobtypes", "userauthentication=on", "loginusername=alice", "@PJL SET AUTHENTICATIONUSERNAME=\"alice\""},
};
// clang-format on

TEST(OptionTableRoad, JobTypesAndCodesSavedInThePreferences) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  ASSERT_EQ(print({}).status, 0);
  const std::string document = documentWithoutSettings();
  for (const Row& row : kJobCodeRows) {
    std::string args = " --set " + quoted(row.setting);
    for (const std::string& s : split(row.with, " ")) args += " --set " + quoted(s);
    ASSERT_EQ(0, sheet(args + " --save")) << row.setting;
    for (const std::string& fault : faults(Case{row.setting, row.with, row.expect}, print({}, document)))
      ADD_FAILURE() << row.setting << " " << row.with << ": " << fault;
  }
}

// The items a job's devmode carries (the "devmode" stream of the settings
// filter); the others are the job code's, the pop-up's or the printer's own.
std::set<std::string> jobItems() {
  Json::Value filter;
  std::istringstream(
      tesnav::testing::readFile(std::string(TESNAV_SOURCE_DIR) + "/data/archive/metadata/config/stream_filter.json")) >>
      filter;
  std::set<std::string> names;
  for (const Json::Value& name : filter["devmode"]) names.insert(name.asString());
  return names;
}

// Items of the job without rows here yet: the page order and frames of
// N-up pages, the poster's sticking tab, the order of centre-stapled sets,
// the chapter pages (ChapterPagesRoadTest prints them), the tab stock's
// shifted print position, the Paper Trays page's own list and the preview's
// "printon".
const char* const kNoRows[] = {"papersettings_inputtray",
                               "pageorder",
                               "borderline",
                               "postersticktab",
                               "centerstaple_reverseorder",
                               "printon",
                               "drawframeborder",
                               "chapterpages",
                               "chapterpages_inputtray",
                               "chapterpages_printmode_bypage",
                               "chapterpages_inputtray_bypage",
                               "standardpages_shiftprintposition"};

// The model's items and their options, as the printer interface tells them.
std::vector<ModelItem> sampleModelItems() {
  tesnav::spool::PrinterConfig config;
  if (!printroad::installSamplePrinter() || !tesnav::spool::getPrinter(u"Tesnav Sample Printer", config)) return {};
  const auto driver = tesnav::host::PrinterInterface::load(tesnav::host::driverModulesOf(config).printerInterface);
  HANDLE printer = nullptr;
  if (!driver || !OpenPrinterW(const_cast<WCHAR*>(config.name.c_str()), &printer, nullptr)) return {};
  std::vector<ModelItem> items = ModelItemsOf(*driver, printer);
  ClosePrinter(printer);
  return items;
}

TEST(OptionTableRoad, EveryOptionOfTheJobHasARow) {
  const std::vector<ModelItem> items = sampleModelItems();
  ASSERT_FALSE(items.empty());
  const std::set<std::string> ofTheJob = jobItems();
  std::set<std::string> rows(std::begin(kNoRows), std::end(kNoRows));
  for (const Row& row : kRows) {
    const std::string setting = row.setting;
    rows.insert(setting.back() == '*' ? setting.substr(0, setting.size() - 2) : setting);
  }
  std::string missing;
  for (const ModelItem& item : items) {
    const std::string name = tesnav::utf8FromUtf16(item.named.name);
    if (!ofTheJob.count(name) || rows.count(name)) continue;
    for (const auto& option : item.options) {
      const std::string setting = name + "=" + tesnav::utf8FromUtf16(option.name);
      if (!rows.count(setting)) missing += " " + setting;
    }
  }
  EXPECT_EQ(missing, "");
}

// Saved in the printing preferences and printed without asking, a sample
// of the rows holds as when a job asks for it.
TEST(OptionTableRoad, SavedPreferencesPrintAsAsked) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  const std::string document = documentWithoutSettings();
  for (const char* setting : {"documentsize=a6", "documentsize=b5jis", "documentsize=statement",
                              "documentsize=postcard", "documentsize=envelope_dl", "printsize=16k",
                              "standardpages_inputtray=tray2", "standardpages_mediatype=thick1", "enablecollate=off"}) {
    const Row* row = nullptr;
    for (const Row& r : kRows)
      if (std::string(r.setting) == setting) row = &r;
    ASSERT_NE(row, nullptr) << setting;
    const Case c{row->setting, row->with, row->expect};
    std::string args;
    for (const std::string& s : settingsOf(c)) args += " --set " + quoted(s);
    ASSERT_EQ(0, sheet(args + " --save")) << setting;
    for (const std::string& fault : faults(c, print({}, document))) ADD_FAILURE() << setting << " saved: " << fault;
    ASSERT_EQ(0, sheet("--set documentsize=a4 --set printsize=sameasoriginalsize --set standardpages_inputtray=auto "
                       "--set standardpages_mediatype=plain --set enablecollate=on --set copies=1 --save"));
  }
  // The sizes picked from the lists of the Layout page.
  for (const auto& entry : {std::make_pair("Original Size=B4 JIS", "documentsize=b4jis"),
                            std::make_pair("Output Size=A6", "printsize=a6")}) {
    const Row* row = nullptr;
    for (const Row& r : kRows)
      if (std::string(r.setting) == entry.second) row = &r;
    ASSERT_NE(row, nullptr) << entry.second;
    ASSERT_EQ(0, sheet(std::string("--page Layout --enter ") + quoted(entry.first) + " --save")) << entry.first;
    for (const std::string& fault : faults(Case{row->setting, row->with, row->expect}, print({}, document)))
      ADD_FAILURE() << entry.first << " on the Layout page: " << fault;
  }
}

}  // namespace
