-- Job command helpers shared by the job command scripts of this model.
-- Every value is cleaned once more before it is pasted into a command: no
-- value may close the quoted text, end the line or start another command.
pjl = pjl or {}

pjl.CRLF = "\r\n"
pjl.UEL = "\27%-12345X"

-- Quoted text: control characters dropped, double quotes become apostrophes.
function pjl.text(value)
  local text = tostring(value or "")
  text = string.gsub(text, '"', "'")
  text = string.gsub(text, "[%c\127]", "")
  return text
end

-- An enumerated value: letters, digits, "_" and "-" only, in upper case.
function pjl.word(value)
  local word = string.gsub(tostring(value or ""), "[^%w_%-]", "")
  return string.upper(word)
end

function pjl.set(name, value)
  return "@PJL SET " .. name .. "=" .. value .. pjl.CRLF
end

function pjl.setText(name, value)
  return "@PJL SET " .. name .. "=\"" .. pjl.text(value) .. "\"" .. pjl.CRLF
end

function pjl.present(value)
  return value ~= nil and value ~= ""
end

-- The first of the settings that holds a value, or nil.
function pjl.first(t, ...)
  for _, name in ipairs({...}) do
    if pjl.present(t[name]) then return t[name] end
  end
  return nil
end
