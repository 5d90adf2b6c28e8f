#The files:
videoclip = 

#The effects:

#Return the results:
return videoclip
