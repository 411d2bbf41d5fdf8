-- The chosen watermark as printer job-language lines, for hosts that let the
-- printer draw the watermark: text, render font and style, size in points,
-- angle in degrees, colour, density in percent, offset from the page centre
-- in hundredths of an inch, background and first page only. No text when
-- watermarks are off or the watermark has no text.
Tesk.require("Tesk.CapsDB")

local CRLF = "\r\n"

local colours = {
  wmk_color_black = "BLACK", wmk_color_red = "RED", wmk_color_green = "GREEN", wmk_color_blue = "BLUE",
  wmk_color_lightblue = "CYAN", wmk_color_purple = "MAGENTA", wmk_color_yellow = "YELLOW",
}
local styles = {
  wmk_fontstyle_regular = "REGULAR", wmk_fontstyle_bold = "BOLD", wmk_fontstyle_italic = "ITALIC",
  wmk_fontstyle_bolditalic = "BOLDITALIC",
}

local function value(name) return Tesk.CapsDB.get(name) or "" end

-- A quoted value: the quote and line breaks cannot be part of it.
local function quoted(text) return "\"" .. string.gsub(text, "[\"\r\n]", "") .. "\"" end

-- A whole number, "0" for anything else.
local function number(text)
  local digits = string.match(text, "^%-?%d+$")
  return digits or "0"
end

local function onOff(text) return text == "on" and "ON" or "OFF" end

function genarate_ps_plugin_command_watermark()
  if value("wmk_print") ~= "on" then return "" end
  local text = value("wmk_text")
  if text == "" then return "" end
  local out = {}
  local function set(name, v) out[#out + 1] = "@PJL SET WATERMARK" .. name .. "=" .. v .. CRLF end
  set("", "ON")
  set("TEXT", quoted(text))
  set("FONT", quoted(value("wmk_renderfont")))
  set("STYLE", styles[value("wmk_renderfontstyle")] or "REGULAR")
  set("SIZE", number(value("wmk_fontsize")))
  set("ANGLE", number(value("wmk_angle")))
  set("COLOR", colours[value("wmk_color")] or "BLACK")
  set("DENSITY", number(value("wmk_density")))
  set("OFFSETX", number(value("wmk_positionx_inch")))
  set("OFFSETY", number(value("wmk_positiony_inch")))
  set("OPAQUE", onOff(value("wmk_opaque")))
  set("FIRSTPAGEONLY", onOff(value("wmk_firstpageonly")))
  return table.concat(out)
end
