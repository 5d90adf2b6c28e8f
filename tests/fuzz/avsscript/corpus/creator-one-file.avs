#The files:
File1 = Directshowsource("a.avi")
videoclip = File1

#The effects:

#Return the results:
return videoclip