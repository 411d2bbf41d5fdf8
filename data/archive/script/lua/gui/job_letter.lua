-- The Job page's "Letter, 3 Copies" button: the paper size (of the document
-- and of the output) and the number of copies set through the screen's
-- settings, then a word to the user.
Tesk.require('Tesk.CapsDB')
Tesk.require('Tesk.Window')
local paper = Tesk.CapsDB.set('documentsize', 'letter') and Tesk.CapsDB.set('printsize', 'letter')
local copies = Tesk.CapsDB.set('copies', '3')
if paper and copies then
  Tesk.Window.alert('Letter paper and 3 copies are set.', 'Job')
else
  Tesk.Window.alert('The paper size or the copies could not be set.', 'Job')
end
